#!/usr/bin/env python3
"""Writes the demo client's texts: client.json, settings.xml, strings/<code>.xml and
contents/<code>/<contentId>.xml for German and English.

Both languages come from the one description below, so the two site maps cannot drift
apart: every screen is written once, with each text given as t("German", "English").
Edit this file and re-run it, then run check.py:

    python3 demo/tools/make-contents.py && python3 demo/tools/check.py
"""

import html
import json
import os
import re
import xml.etree.ElementTree as ET

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LANGUAGES = [{"id": 1, "code": "de", "name": "Deutsch"}, {"id": 2, "code": "en", "name": "English"}]

CLIENT = {
    "appId": 245,
    "name": "Hotel Glimmerhorn",
    "defaultLanguage": "de",
    "minimumBuild": 4825,
    "startContentId": 1,
    "languages": LANGUAGES,
}

SITE = "http://www.example.org/glimmerhorn/"
# The hotel's own web pages (pages/), served by tavlo-service: it puts its own address in for the token.
PAGES = "{PagesURL}/"
MAIL = "info@hotel-glimmerhorn.example.org"
PHONE = "+49 89 99998 210"
PHONE_RESTAURANT = "+49 89 99998 215"
FAX = "+49 89 99998 211"

# Where things are; the service computes geo list distances from these.
HOTEL = ("47.458", "11.152")

# Language independent; "ImageServiceURL" is left to the service, "BingKey" to the deployment.
SETTINGS = [
    ("ContentCacheTime", "300"),
    ("ViewBGColor", "0x2F3B35"),
    ("TitleBGColor", "0x4E6B57"),
    ("IconColor", "0xF4EBDD"),
    ("FontColor", "0xF7F3EA"),
    ("TitleFontColor", "0xFFFFFF"),
    ("TitleButtonBGColor", "0xA86B3C"),
    ("TitleButtonFontColor", "0xFFFFFF"),
    ("FontFamily", "Arial"),
    ("HeaderFontWeight", "bold"),
    ("ViewBGImage", "1001"),
    ("WebcamImageIds", "1311,1312"),
    ("IsMenuImageAnimationEnabled", "true"),
    ("IsBackgroundMusicEnabled", "false"),
    ("BackgroundSoundId", "2001"),
    ("IsContactMapEnabled", "true"),
    ("IsRoutingEnabled", "true"),
    ("IsFacebookEnabled", "true"),
    ("IsTwitterEnabled", "true"),
    ("IsEmailEnabled", "true"),
    ("IsNewsletterEnabled", "true"),
    ("FacebookTitle", "Hotel Glimmerhorn · Sonnwies"),
    ("FacebookWebsite", SITE),
    ("FacebookIcon", "1002"),
    # The ids and keys of the two networks' local stand-ins that `./dev run` starts
    # (tests/support/social_fakes.py); a real deployment puts the client's own here.
    ("FacebookAppID", "glimmerhorn-demo"),
    ("TwitterTitle", "Hotel Glimmerhorn:"),
    ("TwitterWebsite", SITE),
    ("TwitterAppName", "GlimmerhornDemo"),
    ("TwitterConsumerKey", "glimmerhorn-demo-key"),
    ("TwitterConsumerSecret", "glimmerhorn-demo-secret"),
    ("EmailTitle", "Hotel Glimmerhorn, Sonnwies"),
    ("EmailWebsite", SITE),
    ("NewsletterConfigSender", "newsletter@hotel-glimmerhorn.example.org"),
    ("NewsletterConfigServer", "mail.example.org"),
    ("NewsletterConfigPort", "587"),
    ("NewsletterConfigUser", "newsletter"),
    ("NewsletterConfigPassword", "change-me"),
]

# Weather condition codes the app has icons for; the service sends them in "Condition".
WEATHER = [
    ("chance_of_rain", "Regen möglich", "Chance of rain"),
    ("chance_of_snow", "Schnee möglich", "Chance of snow"),
    ("chance_of_storm", "Sturm möglich", "Chance of storm"),
    ("chance_of_tstorm", "Gewitter möglich", "Chance of thunderstorms"),
    ("cloudy", "Bewölkt", "Cloudy"),
    ("dust", "Staub", "Dust"),
    ("flurries", "Schneegestöber", "Flurries"),
    ("fog", "Nebel", "Fog"),
    ("haze", "Dunst", "Haze"),
    ("icy", "Glatteis", "Icy"),
    ("mist", "Leichter Nebel", "Mist"),
    ("mostly_cloudy", "Überwiegend bewölkt", "Mostly cloudy"),
    ("mostly_sunny", "Überwiegend sonnig", "Mostly sunny"),
    ("partly_cloudy", "Teilweise bewölkt", "Partly cloudy"),
    ("rain_snow", "Schneeregen", "Rain and snow"),
    ("rain", "Regen", "Rain"),
    ("showers", "Schauer", "Showers"),
    ("sleet", "Graupel", "Sleet"),
    ("smoke", "Rauch", "Smoke"),
    ("snow", "Schnee", "Snow"),
    ("storm", "Sturm", "Storm"),
    ("sunny", "Sonnig", "Sunny"),
    ("thunderstorm", "Gewitter", "Thunderstorm"),
]

STRINGS = [
    ("Dialog_Yes", "Ja", "Yes"),
    ("Dialog_No", "Nein", "No"),
    ("Dialog_OK", "OK", "OK"),
    ("Dialog_Retry", "Wiederholen", "Retry"),
    ("Dialog_Exit", "Beenden", "Exit"),
    ("Dialog_Update", "Update", "Update"),
    ("Error_RetryRequest", "Verbindung ist fehlgeschlagen. Anfrage wiederholen?",
     "The connection failed. Try again?"),
    ("Error_OldVersion", "Ein Update ist verfügbar.", "An update is available."),
    ("Label_Contact_Address", "Adresse", "Address"),
    ("Label_Contact_Phone", "Telefon", "Phone"),
    ("Label_Contact_Fax", "Fax", "Fax"),
    ("Label_Contact_Email", "E-Mail", "E-mail"),
    ("Label_Contact_Website", "Website", "Website"),
    ("Error_WebPage", "Die Seite konnte nicht geladen werden. Bitte prüfen Sie die Verbindung.",
     "The page could not be loaded. Please check the connection."),
    ("Format_Date", "DD.MM.YYYY", "YYYY-MM-DD"),
    ("Label_Coupon_ValidFromTo", "Gültig vom {0} bis {1}", "Valid from {0} to {1}"),
    ("Label_Coupon_ValidUntil", "Gültig bis {0}", "Valid until {0}"),
    ("Label_Coupon_ValidFrom", "Gültig ab {0}", "Valid from {0}"),
    ("Error_Submission_Refused", "Ihre Angaben konnten leider nicht übernommen werden. Bitte prüfen Sie sie "
     "und versuchen Sie es noch einmal.", "Sorry, your details could not be accepted. Please check them and "
     "try again."),
    ("Label_Coupon_ValidateQuestion",
     "Möchten Sie diesen Gutschein jetzt einlösen? Bitte zeigen Sie ihn dabei unserem Team.",
     "Redeem this coupon now? Please show it to our team when you do."),
    ("Label_Quiz_ResultText", "Sie haben {0} von {1} Fragen richtig beantwortet.",
     "You answered {0} of {1} questions correctly."),
    ("Label_Quiz_Start", "Quiz starten", "Start the quiz"),
    ("Label_Quiz_Next", "Weiter", "Next"),
    ("Label_Facebook_PostSuccess", "Ihr Beitrag wurde veröffentlicht. Danke fürs Teilen!",
     "Your post has been published. Thank you for sharing!"),
    ("Label_Facebook_PostFail", "Der Beitrag konnte leider nicht veröffentlicht werden.",
     "Sorry, the post could not be published."),
    ("Label_Twitter_PostSuccess", "Ihr Tweet wurde gesendet. Danke fürs Teilen!",
     "Your tweet has been sent. Thank you for sharing!"),
    ("Label_Twitter_PostFail", "Der Tweet konnte leider nicht gesendet werden.",
     "Sorry, the tweet could not be sent."),
    ("Label_Twitter_PinCaption", "PIN nach der Anmeldung:", "PIN after signing in:"),
    ("Label_Twitter_PinHint", "Melden Sie sich unten an und geben Sie die angezeigte PIN hier ein.",
     "Sign in below, then type the PIN you are shown here."),
    ("Label_Twitter_PinConfirm", "Bestätigen", "Confirm"),
    ("Error_Newsletter_NoEmail", "Bitte geben Sie Ihre E-Mail-Adresse ein.", "Please enter your e-mail address."),
    ("Error_Newsletter_NoValidEmail", "Bitte prüfen Sie Ihre E-Mail-Adresse.",
     "Please check your e-mail address."),
    ("Success_Newsletter_SignIn", "Danke! Sie erhalten ab sofort unseren Newsletter.",
     "Thank you! You will receive our newsletter from now on."),
    ("Success_Newsletter_SignOut", "Sie wurden vom Newsletter abgemeldet.",
     "You have been unsubscribed from the newsletter."),
    ("Label_GPS_TurnOn", "Bitte erlauben Sie den Zugriff auf Ihren Standort, um Entfernungen zu sehen.",
     "Please allow access to your location to see distances."),
    ("Label_GPS_NotSupported", "Ihr Gerät kann den Standort leider nicht bestimmen.",
     "Sorry, your device cannot determine its location."),
    ("Label_Map_AddressNotFound", "Die Adresse wurde nicht gefunden.", "The address could not be found."),
    ("Label_Map_BingProblem", "Der Kartendienst ist gerade nicht erreichbar. Bitte versuchen Sie es später.",
     "The map service cannot be reached right now. Please try again later."),
] + [("WeatherCode_" + code, de, en) for code, de, en in WEATHER]


# ---------------------------------------------------------------- element helpers

def E(tag, attrs=None, text=None, children=()):
    el = ET.Element(tag, {k: v for k, v in (attrs or {}).items() if v is not None})
    if text is not None:
        el.text = text
    for c in children:
        el.append(c)
    return el


def content(cid, parent, title, children, **attrs):
    a = {"contentId": str(cid), "parentId": None if parent is None else str(parent), "title": title}
    a.update(attrs)
    return E("Content", a, children=children)


def text(header=None, body=None, **attrs):
    return E("Text", dict(header=header, **attrs), body)


def menu(cid, label, icon, **attrs):
    return E("MenuButton", dict(contentId=str(cid), label=label, icon=str(icon), **attrs))


def textmenu(cid, label, second, info, icon, **attrs):
    a = dict(contentId=None if cid is None else str(cid), label=label, text=second, info=info, icon=str(icon))
    a.update(attrs)
    return E("TextMenuButton", a)


def image(ident, crop=None):
    return E("Image", {"id": str(ident), "crop": crop})


def location(lat, long):
    return E("Map", children=[E("Location", {"lat": lat, "long": long})])


def values(tag, pairs):
    return E(tag, children=[E(k, text=v) for k, v in pairs])


# ---------------------------------------------------------------- the site

def site(t):
    """All screens of the client; t(de, en) picks the text of the language being written."""
    C = []

    C.append(content(1, None, "Hotel Glimmerhorn", [
        text(t("Grüß Gott in Sonnwies!", "Welcome to Sonnwies!"),
             t("Ihr Familienhotel auf 1.340 Metern – schön, dass Sie da sind.",
               "Your family hotel at 1,340 metres – lovely to have you here.")),
        menu(10, t("Willkommen", "Welcome"), 1201),
        menu(20, t("Zimmer & Preise", "Rooms & rates"), 1202),
        menu(30, t("Restaurant Zirbenstube", "Zirbenstube restaurant"), 1203),
        menu(40, t("Bilder & Webcam", "Pictures & webcam"), 1204),
        menu(50, t("Gutscheine", "Coupons"), 1205),
        menu(60, t("Spiel & Gewinn", "Play & win"), 1206),
        menu(70, t("Wetter", "Weather"), 1207),
        menu(75, t("Neuigkeiten", "News"), 1208),
        menu(80, t("Anreise & Ausflüge", "Getting here & day trips"), 1209),
        menu(90, t("Kontakt", "Contact"), 1210),
        menu(65, t("Newsletter", "Newsletter"), 1211),
    ], image="1101;1102;1103", animationInterval="5000"))

    # -- welcome: the three text forms, a cropped picture, a bare link; shared everywhere
    C.append(content(10, 1, t("Willkommen", "Welcome"), [
        text(t("Seit 1928 in Familienhand", "Family-run since 1928"),
             t("Vier Generationen der Familie Leitner haben aus der kleinen Almwirtschaft am Fuß des "
               "Glimmerhorns ein Hotel gemacht, in dem man sich sofort zu Hause fühlt.",
               "Four generations of the Leitner family have turned a small mountain inn at the foot of the "
               "Glimmerhorn into a hotel where you feel at home straight away.")),
        image(1408, crop="0,40,640,320"),
        text(body=t("<p>Bei uns erwartet Sie:</p><ul><li><b>38 Zimmer</b> mit Balkon und Bergblick</li>"
                    "<li>Sauna, Dampfbad und Ruheraum mit Panoramafenster</li>"
                    "<li>Frühstücksbuffet mit Produkten aus dem Tal</li></ul><p><i>Wir freuen uns auf Sie!</i></p>",
                    "<p>What awaits you:</p><ul><li><b>38 rooms</b> with balcony and mountain view</li>"
                    "<li>Sauna, steam bath and a quiet room with panorama window</li>"
                    "<li>Breakfast buffet with produce from the valley</li></ul><p><i>We look forward to "
                    "seeing you!</i></p>"), isHTML="true"),
        text(body=t('<flow><p>Unser Haus ist <span fontWeight="bold">ganzjährig</span> geöffnet.</p>'
                    '<p>Betriebsurlaub: <span fontStyle="italic">2. bis 20. November</span></p>'
                    '<p><span color="#C8A46A">Tipp:</span> Die ganze Geschichte des Hauses lesen Sie '
                    '<a href="' + PAGES + 'geschichte.html">auf unserer Website</a>.</p></flow>',
                    '<flow><p>We are open <span fontWeight="bold">all year round</span>.</p>'
                    '<p>Closed for holidays: <span fontStyle="italic">2 to 20 November</span></p>'
                    '<p><span color="#C8A46A">Tip:</span> Read the whole story of the house '
                    '<a href="' + PAGES + 'geschichte.html">on our website</a>.</p></flow>'), isTLF="true"),
        text(link=PAGES + "geschichte.html"),
    ], icon="1201", showFacebook="true", showTwitter="true", showEmail="true"))

    # -- rooms
    C.append(content(20, 1, t("Zimmer & Preise", "Rooms & rates"), [
        text(t("Unsere Zimmer", "Our rooms"),
             t("Alle Preise pro Person und Nacht, mit Frühstück und Wellnessbereich.",
               "All rates per person and night, with breakfast and spa.")),
        textmenu(21, t("Doppelzimmer Alpenblick", "Alpenblick double room"),
                 t("28 m², Südbalkon, Blick auf das Glimmerhorn", "28 m², south balcony, view of the Glimmerhorn"),
                 t("ab € 129", "from € 129"), 1202),
        textmenu(22, t("Familiensuite Murmeltier", "Murmeltier family suite"),
                 t("2 Räume, 46 m², für bis zu 5 Personen", "2 rooms, 46 m², for up to 5 people"),
                 t("ab € 109", "from € 109"), 1201),
        textmenu(23, t("Einzelzimmer Bergkristall", "Bergkristall single room"),
                 t("18 m², ruhig zum Wald gelegen", "18 m², quiet, facing the forest"),
                 t("ab € 139", "from € 139"), 1212),
        textmenu(None, t("Kinder bis 6 Jahre", "Children up to 6"),
                 t("wohnen im Zimmer der Eltern kostenlos", "stay free in their parents' room"),
                 t("gratis", "free"), 1206, nonav="true"),
    ], icon="1202"))

    C.append(content(21, 20, t("Doppelzimmer Alpenblick", "Alpenblick double room"), [
        image(1401),
        text(t("Doppelzimmer Alpenblick", "Alpenblick double room"),
             t("Helles Zirbenholz, ein großes Bett (180 × 200 cm) und ein Südbalkon, auf dem morgens die Sonne "
               "über dem Glimmerhorn aufgeht. Bad mit Dusche, Bademäntel für den Wellnessbereich.",
               "Light stone-pine wood, a large bed (180 × 200 cm) and a south balcony where the sun rises over "
               "the Glimmerhorn in the morning. Bathroom with shower, bathrobes for the spa.")),
        E("LinkButton", dict(label=t("Jetzt anfragen", "Enquire now"),
                             text=t("Anfrageformular auf unserer Website", "Enquiry form on our website"),
                             icon="1218", url=PAGES + "anfrage.html?zimmer=alpenblick")),
    ], icon="1202", showEmail="true"))

    C.append(content(22, 20, t("Familiensuite Murmeltier", "Murmeltier family suite"), [
        image(1402),
        text(t("Platz für die ganze Familie", "Room for the whole family"),
             t("Ein Elternschlafzimmer, ein Kinderzimmer mit zwei Betten und Spielecke, dazu ein Balkon zur "
               "Wiese. Babybett und Hochstuhl stellen wir gern bereit.",
               "A bedroom for the parents, a children's room with two beds and a play corner, and a balcony "
               "facing the meadow. We are happy to provide a cot and a high chair.")),
        E("LinkButton", dict(label=t("Online buchen", "Book online"),
                             text=t("öffnet den Browser", "opens your browser"), icon="1218",
                             url="https://www.example.com/booking/glimmerhorn?room=murmeltier")),
    ], icon="1201"))

    C.append(content(23, 20, t("Einzelzimmer Bergkristall", "Bergkristall single room"), [
        image(1403),
        text(body=t('<flow><p><span fontWeight="bold">Ruhig und gemütlich</span></p>'
                    '<p>Das Einzelzimmer liegt zum Wald hin – ideal zum Ausschlafen.</p>'
                    '<p>Schreibtisch, schnelles WLAN<br/>und ein Fenster zum Öffnen.</p></flow>',
                    '<flow><p><span fontWeight="bold">Quiet and cosy</span></p>'
                    '<p>The single room faces the forest – ideal for a lie-in.</p>'
                    '<p>Desk, fast Wi-Fi<br/>and a window that opens.</p></flow>'), isTLF="true"),
    ], icon="1212"))

    # -- restaurant: a title image below the main menu, phone number to reserve
    C.append(content(30, 1, t("Zirbenstube", "Zirbenstube"), [
        text(t("Restaurant Zirbenstube", "Zirbenstube restaurant"),
             t("Regionale Küche aus dem, was Bauern und Jäger aus dem Tal bringen – dazu Weine aus kleinen "
               "Kellereien.", "Regional cooking from what the farmers and hunters of the valley bring – "
                              "with wines from small cellars.")),
        text(body=t("<p><b>Öffnungszeiten</b><br/>Täglich 11:30–14:00 und 18:00–21:30 Uhr<br/>"
                    "Mittwoch Ruhetag</p>",
                    "<p><b>Opening hours</b><br/>Daily 11:30 am–2 pm and 6–9:30 pm<br/>Closed on Wednesdays</p>"),
             isHTML="true"),
        image(1404),
        textmenu(31, t("Wochenkarte", "This week's menu"),
                 t("Was diese Woche auf den Tisch kommt", "What is on the table this week"), None, 1203),
        text(t("Tisch reservieren", "Book a table")),
        E("PhoneNumber", text=PHONE_RESTAURANT),
    ], icon="1203", image="1104", showFacebook="true"))

    C.append(content(31, 30, t("Wochenkarte", "This week's menu"), [
        text(body=t('<flow>'
                    '<p><span fontWeight="bold" fontSize="18">Vorspeisen</span></p>'
                    '<p>Kaspressknödel-Suppe <span color="#C8A46A">€ 6,80</span></p>'
                    '<p>Salat vom Almbauern mit Kernöl <span color="#C8A46A">€ 8,50</span></p>'
                    '<p><span fontWeight="bold" fontSize="18">Hauptgerichte</span></p>'
                    '<p>Kaspressknödel mit Krautsalat <span color="#C8A46A">€ 14,90</span></p>'
                    '<p>Hirschragout mit Preiselbeeren <span color="#C8A46A">€ 23,50</span></p>'
                    '<p>Saibling aus dem Sonnwieser See <span color="#C8A46A">€ 21,00</span></p>'
                    '<p><span fontWeight="bold" fontSize="18">Nachspeise</span></p>'
                    '<p>Kaiserschmarrn mit Zwetschgenröster <span color="#C8A46A">€ 9,20</span></p>'
                    '<p><span fontStyle="italic">Alle Gerichte auch als kleine Portion.</span></p>'
                    '</flow>',
                    '<flow>'
                    '<p><span fontWeight="bold" fontSize="18">Starters</span></p>'
                    '<p>Cheese dumpling soup <span color="#C8A46A">€ 6.80</span></p>'
                    '<p>Farmhouse salad with pumpkin seed oil <span color="#C8A46A">€ 8.50</span></p>'
                    '<p><span fontWeight="bold" fontSize="18">Main courses</span></p>'
                    '<p>Cheese dumplings with cabbage salad <span color="#C8A46A">€ 14.90</span></p>'
                    '<p>Venison ragout with cranberries <span color="#C8A46A">€ 23.50</span></p>'
                    '<p>Char from Lake Sonnwies <span color="#C8A46A">€ 21.00</span></p>'
                    '<p><span fontWeight="bold" fontSize="18">Dessert</span></p>'
                    '<p>Shredded pancake with plum compote <span color="#C8A46A">€ 9.20</span></p>'
                    '<p><span fontStyle="italic">Every dish also comes as a small portion.</span></p>'
                    '</flow>'), isTLF="true"),
    ], icon="1203"))

    # -- pictures
    C.append(content(40, 1, t("Bilder & Webcam", "Pictures & webcam"), [
        text(body=t("Sonnwies im Wandel der Jahreszeiten – und live vom Dach des Hotels.",
                    "Sonnwies through the seasons – and live from the hotel roof.")),
        menu(41, t("Bildergalerie", "Picture gallery"), 1204),
        menu(42, t("Webcam Glimmerhorn", "Glimmerhorn webcam"), 1212),
    ], icon="1204"))

    C.append(content(41, 40, t("Bildergalerie", "Picture gallery"), [
        E("Gallery", children=[
            image(1301), image(1302, "128,40,768,576"), image(1303, "312,0,400,683"), image(1304),
            image(1305, "0,120,1024,440"), image(1306), E("Image", {"id": "1104", "active": "false"}),
            image(1307, "200,0,624,683"), image(1308),
        ]),
    ], icon="1204"))

    C.append(content(42, 40, t("Webcam", "Webcam"), [
        E("WebcamGallery", children=[image(1311), image(1312)]),
    ], icon="1212"))

    # -- coupons
    C.append(content(50, 1, t("Gutscheine", "Coupons"), [
        text(body=t("Zeigen Sie den Gutschein an der Rezeption oder im Restaurant und lösen Sie ihn "
                    "gemeinsam mit unserem Team ein.",
                    "Show the coupon at reception or in the restaurant and redeem it together with our team.")),
        E("CouponListButton", dict(contentId="51", label=t("Begrüßungsgetränk", "Welcome drink"),
                                   text=t("Ein Glas Holunder-Spritz zur Anreise", "A glass of elderflower spritz "
                                                                                 "on arrival"),
                                   info=t("gratis", "free"), icon="1205")),
        E("CouponListButton", dict(contentId="52", label=t("10 % auf Massagen", "10 % off massages"),
                                   text=t("Im Wellnessbereich, nach Terminvereinbarung",
                                          "In the spa, by appointment"), info="-10 %", icon="1206")),
        E("CouponListButton", dict(contentId="53", label=t("Kuchen zum Kaffee", "Cake with your coffee"),
                                   text=t("Zu jedem Heißgetränk ein Stück Hauskuchen",
                                          "A slice of home-made cake with every hot drink"),
                                   info=t("gratis", "free"), icon="1203")),
    ], icon="1205"))

    C.append(content(51, 50, t("Begrüßungsgetränk", "Welcome drink"), [
        image(1405),
        text(t("Prost und willkommen!", "Cheers and welcome!"),
             t("Zu Ihrer Anreise servieren wir Ihnen an der Bar einen Holunder-Spritz – mit Blüten aus "
               "unserem Garten. Auch alkoholfrei.",
               "When you arrive we serve you an elderflower spritz at the bar – made with blossoms from "
               "our garden. Also alcohol-free.")),
        E("CouponDetail", {"from": "2026-01-01", "to": "2027-12-31"}),
    ], icon="1205", showTwitter="true", showEmail="true"))

    C.append(content(52, 50, t("10 % auf Massagen", "10 % off massages"), [
        image(1406),
        text(t("Entspannung nach der Tour", "Unwind after the hike"),
             t("Ob klassische Massage oder Heubad: Mit diesem Gutschein sparen Sie 10 % auf eine "
               "Anwendung Ihrer Wahl.",
               "Classic massage or hay bath: with this coupon you save 10 % on a treatment of your choice.")),
        E("CouponDetail", {"to": "2027-06-30"}),
    ], icon="1206"))

    C.append(content(53, 50, t("Kuchen zum Kaffee", "Cake with your coffee"), [
        image(1407),
        text(t("Aus der Hotelbackstube", "From the hotel bakery"),
             t("Nachmittags zwischen 14 und 17 Uhr gibt es zu jedem Kaffee oder Tee ein Stück Kuchen "
               "des Tages.",
               "In the afternoon between 2 and 5 pm every coffee or tea comes with a slice of the cake "
               "of the day.")),
        E("CouponDetail", {"from": "2026-11-01T00:00:00"}),
    ], icon="1203"))

    # -- play and win
    C.append(content(60, 1, t("Spiel & Gewinn", "Play & win"), [
        text(body=t("Testen Sie Ihr Bergwissen oder gewinnen Sie ein Wochenende bei uns.",
                    "Test your mountain knowledge or win a weekend with us.")),
        menu(61, t("Alpen-Quiz", "Alpine quiz"), 1217),
        menu(62, t("Gewinnspiel", "Prize draw"), 1216),
    ], icon="1206"))

    def question(q, img, answers):
        return E("Question", {"text": q, "image": str(img)},
                 children=[E("Answer", {"correct": "true" if ok else None}, a) for a, ok in answers])

    C.append(content(61, 60, t("Alpen-Quiz", "Alpine quiz"), [
        E("Quiz", {"image": "1500", "introTextIsTLF": "true",
                   "introText": t('<flow><p>Wie gut kennen Sie die Berge rund um Sonnwies?</p>'
                                  '<p><span fontWeight="bold">Vier Fragen</span> – manchmal sind mehrere '
                                  'Antworten richtig.</p></flow>',
                                  '<flow><p>How well do you know the mountains around Sonnwies?</p>'
                                  '<p><span fontWeight="bold">Four questions</span> – sometimes more than one '
                                  'answer is right.</p></flow>')}, children=[
            question(t("Welche Blume gilt als Wahrzeichen der Alpen?", "Which flower is the emblem of the Alps?"),
                     1501, [(t("Edelweiß", "Edelweiss"), True), (t("Tulpe", "Tulip"), False),
                            (t("Sonnenblume", "Sunflower"), False), (t("Klatschmohn", "Corn poppy"), False)]),
            question(t("Wie hoch ist das Glimmerhorn?", "How high is the Glimmerhorn?"), 1502,
                     [(t("1.340 m", "1,340 m"), False), (t("2.412 m", "2,412 m"), True),
                      (t("3.170 m", "3,170 m"), False), (t("4.050 m", "4,050 m"), False)]),
            question(t("Was gehört in unsere Kaspressknödel?", "What goes into our cheese dumplings?"), 1503,
                     [(t("Bergkäse", "Mountain cheese"), True), (t("Knödelbrot", "Dumpling bread"), True),
                      (t("Schokolade", "Chocolate"), False), (t("Zwiebeln", "Onions"), True)]),
            question(t("Was ist eine Zirbe?", "What is a Zirbe?"), 1504,
                     [(t("Ein Nadelbaum der Hochlagen", "A conifer of the high slopes"), True),
                      (t("Ein Hartkäse", "A hard cheese"), False), (t("Ein Volkstanz", "A folk dance"), False),
                      (t("Ein Greifvogel", "A bird of prey"), False)]),
            image(1505),
        ]),
    ], icon="1217"))

    C.append(content(62, 60, t("Gewinnspiel", "Prize draw"), [
        values("Sweepstake", [
            ("InputTitle", t("Gewinnen Sie ein Wellness-Wochenende!", "Win a spa weekend!")),
            ("InputText", t("Zwei Nächte für zwei Personen im Doppelzimmer Alpenblick, mit Halbpension und "
                            "einer Massage. Beantworten Sie dazu unsere Frage: Wie heißt unser Restaurant?",
                            "Two nights for two in the Alpenblick double room, with half board and a massage. "
                            "Just answer our question: what is the name of our restaurant?")),
            ("Terms", t("Teilnahme ab 18 Jahren, einmal pro Person. Einsendeschluss ist der 31.03.2027. "
                        "Die Gewinnerin oder der Gewinner wird per E-Mail benachrichtigt. Ihre Angaben "
                        "verwenden wir nur für dieses Gewinnspiel und löschen sie danach. Keine Barauszahlung.",
                        "Entrants must be 18 or over, one entry per person. Closing date is 31 March 2027. "
                        "The winner will be told by e-mail. We use your details for this draw only and "
                        "delete them afterwards. No cash alternative.")),
            ("FinishTitle", t("Vielen Dank!", "Thank you!")),
            ("FinishText", t("Ihre Teilnahme ist eingegangen. Wir drücken Ihnen die Daumen!",
                             "Your entry has arrived. Fingers crossed!")),
            ("Answer", "true"),
        ]),
    ], icon="1216"))

    C.append(content(65, 1, t("Newsletter", "Newsletter"), [
        text(t("Post aus Sonnwies", "News from Sonnwies"),
             t("Einmal im Monat: Angebote, Veranstaltungen und Neues aus dem Tal. Abmelden geht jederzeit.",
               "Once a month: offers, events and news from the valley. Unsubscribe at any time.")),
        E("Newsletter"),
    ], icon="1211"))

    # -- weather: the service fills in the forecast for the place (in the demo from feeds/forecast.json)
    C.append(content(70, 1, t("Wetter", "Weather"), [
        E("Weather", {"name": "Sonnwies", "latitude": "47.0621", "longitude": "11.3144"}),
    ], icon="1207"))

    # -- news: the service reads the hotel's feed in the language of the content (feeds/news.xml,
    # feeds/news-en.xml); the last text is switched off
    C.append(content(75, 1, t("Neuigkeiten", "News"), [
        E("RSS", {"feed": t("news.xml", "news-en.xml")}),
        text(t("Sommerprogramm 2027", "Summer programme 2027"),
             t("Erscheint im Frühjahr.", "Out in spring."), active="false"),
    ], icon="1208"))

    # -- getting here and day trips; the day-trip list asks for the device position
    # The map button fills the rest of the screen, so it comes last.
    C.append(content(80, 1, t("Anreise & Ausflüge", "Getting here & day trips"), [
        textmenu(81, t("Anreise mit Bahn und Auto", "By train and by car"),
                 t("Wegbeschreibung und Abholservice", "Directions and pick-up service"), None, 1209),
        menu(82, t("Ausflugsziele in der Nähe", "Day trips nearby"), 1212, paramKeys="gps"),
        text(t("So finden Sie uns", "How to find us"),
             t("Tippen Sie auf die Karte, um sie groß zu öffnen.", "Tap the map to open it full size.")),
        E("MapButton", children=[location(*HOTEL)]),
    ], icon="1209"))

    C.append(content(81, 80, t("Anreise", "Getting here"), [
        text(body=t('<flow><p><span fontWeight="bold">Mit der Bahn:</span> bis Sonnwies Bahnhof, wir holen '
                    'Sie gern ab.</p><p><span fontWeight="bold">Mit dem Auto:</span> im Ort der '
                    'Beschilderung „Glimmerhorn“ folgen; Parkplätze am Haus.</p></flow>',
                    '<flow><p><span fontWeight="bold">By train:</span> to Sonnwies station, we are happy '
                    'to pick you up.</p><p><span fontWeight="bold">By car:</span> in the village follow the '
                    'signs to “Glimmerhorn”; parking next to the hotel.</p></flow>'), isTLF="true"),
        E("MapButton", children=[location(*HOTEL)]),
    ], icon="1209"))

    trips = [
        (83, t("Glimmerhorn-Bahn", "Glimmerhorn cable car"), 1214, 1605, ("47.4512", "11.1433"),
         t("Die Kabinenbahn bringt Sie in acht Minuten auf 2.050 Meter. Talstation 10 Gehminuten vom Hotel.",
           "The cable car takes you up to 2,050 metres in eight minutes. Valley station a 10-minute walk "
           "from the hotel.")),
        (84, t("Gipfelkreuz Glimmerhorn", "Glimmerhorn summit cross"), 1212, 1601, ("47.4406", "11.1281"),
         t("Von der Bergstation in gut zwei Stunden zum Gipfel auf 2.412 Metern. Trittsicherheit nötig.",
           "From the top station a good two hours to the summit at 2,412 metres. Sure footing needed.")),
        (85, t("Sonnwieser See", "Lake Sonnwies"), 1213, 1602, ("47.4702", "11.1748"),
         t("Badesee mit Liegewiese und Bootsverleih, im Winter Eisstockschießen.",
           "Swimming lake with sunbathing lawn and boat hire; curling on the ice in winter.")),
        (86, t("Almkäserei Hinterberg", "Hinterberg alpine dairy"), 1215, 1603, ("47.4507", "11.1902"),
         t("Schaukäserei mit Hofladen; Führungen täglich um 11 Uhr.",
           "Show dairy with farm shop; tours daily at 11 am.")),
        (87, t("Wildbachklamm", "Wildbach gorge"), 1212, 1604, ("47.4633", "11.1377"),
         t("Ein Steig aus Holz führt durch die Klamm zu drei Wasserfällen. Von Mai bis Oktober geöffnet.",
           "A wooden walkway leads through the gorge to three waterfalls. Open May to October.")),
    ]
    C.append(content(82, 80, t("Ausflugsziele", "Day trips"), [
        text(body=t("Mit Entfernung ab Ihrem Standort, wenn Sie ihn freigeben.",
                    "With the distance from where you are, if you share your location.")),
    ] + [E("GeoListButton", {"contentId": str(cid), "label": label, "icon": str(ic)})
         for cid, label, ic, _, _, _ in trips], icon="1212"))
    for cid, label, ic, banner, (lat, long), body in trips:
        C.append(content(cid, 82, label, [text(label, body), E("MapButton", children=[location(lat, long)])],
                         icon=str(ic), image=str(banner)))

    # -- contact
    C.append(content(90, 1, t("Kontakt", "Contact"), [
        values("Contact", [
            ("Address", "Hotel Glimmerhorn\n" + t("Dorfstraße 12", "Dorfstrasse 12") + "\n87999 Sonnwies"),
            ("PhoneNumber", PHONE), ("Fax", FAX), ("EmailAddress", MAIL),
            ("WebsiteUrl", PAGES + "index.html"),
            ("Text", t("Rezeption täglich von 7 bis 22 Uhr", "Reception open daily from 7 am to 10 pm")),
        ]),
        text(t("Direkt erreichen", "Reach us directly")),
        E("PhoneNumber", text=PHONE),
        E("EmailAddress", text=MAIL),
        E("LinkButton", dict(label=t("Routenplaner", "Route planner"), text=t("öffnet den Browser",
                                                                              "opens your browser"),
                             icon="1209", url="https://www.example.com/route?to=" + ",".join(HOTEL))),
        E("LinkButton", dict(label=t("Zimmer & Preise", "Rooms & rates"), text=t("unsere Seite in der App",
                                                                                 "our page, in the app"),
                             icon="1202", url=PAGES + "zimmer.html")),
        E("LinkButton", dict(label=t("E-Mail schreiben", "Write an e-mail"), text=MAIL, icon="1210",
                             url="mailto:" + MAIL)),
        textmenu(91, t("Unsere Website", "Our website"), t("in der App öffnen", "open in the app"), None, 1218),
        text(link=PAGES + "impressum.html"),
    ], icon="1210"))

    C.append(content(91, 90, t("Website", "Website"), [
        E("Web", children=[E("URL", text=PAGES + "index.html")]),
    ], icon="1218"))

    return C


# ---------------------------------------------------------------- writing

MARKUP = re.compile(r"(<Text [^>]*is(?:HTML|TLF)=\"true\"[^>]*>|<Description>)(.*?)(</Text>|</Description>)", re.S)


def as_cdata(match):
    """Markup bodies are easier to read and edit as CDATA than as escaped text."""
    body = html.unescape(match.group(2))
    assert "]]>" not in body
    return match.group(1) + "<![CDATA[" + body + "]]>" + match.group(3)


def write_xml(root, path):
    ET.indent(root, space="  ")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    xml = MARKUP.sub(as_cdata, ET.tostring(root, encoding="unicode"))
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n' + xml + "\n")


# The hotel's news feeds (German and English, as the hotel publishes them) and a forecast in the JSON
# form of the weather provider, all served by tavlo-service from feeds/ so the demo needs no internet.
NEWS = [
    ("Neue Panorama-Sauna eröffnet", "Tue, 22 Dec 2026 09:00:00 +0100", 1406,
     "<p>Seit Dezember schwitzen Sie mit Blick auf das Glimmerhorn. Die Sauna aus altem Zirbenholz hat "
     "Platz für zwölf Gäste.</p>", "news/panorama-sauna"),
    ("Käsefondue jeden Freitag", "Fri, 18 Dec 2026 17:30:00 +0100", 1603,
     "<p>Mit Bergkäse aus der Almkäserei Hinterberg, dazu <b>Brot aus dem Holzofen</b>. "
     "Bitte bis Donnerstag reservieren.</p>", "news/fondue"),
    ("Schneeschuhwandern mit Bergführer", "Mon, 14 Dec 2026 08:00:00 +0100", 1311,
     "<p>Jeden Dienstag und Samstag um 9 Uhr ab der Rezeption. Schneeschuhe und Stöcke leihen wir Ihnen "
     "<em>kostenlos</em>.</p>", "news/schneeschuh"),
    ("Frühbucher-Bonus für den Sommer", "Tue, 01 Dec 2026 10:00:00 +0100", None, "", "news/fruehbucher"),
]
NEWS_EN = [
    ("New panorama sauna now open", "Tue, 22 Dec 2026 09:00:00 +0100", 1406,
     "<p>Since December you can sweat with a view of the Glimmerhorn. The sauna of old Swiss stone pine "
     "has room for twelve guests.</p>", "en/news/panorama-sauna"),
    ("Cheese fondue every Friday", "Fri, 18 Dec 2026 17:30:00 +0100", 1603,
     "<p>With mountain cheese from the Hinterberg alpine dairy and <b>bread from the wood-fired oven</b>. "
     "Please book by Thursday.</p>", "en/news/fondue"),
    ("Snowshoe hikes with a mountain guide", "Mon, 14 Dec 2026 08:00:00 +0100", 1311,
     "<p>Every Tuesday and Saturday at 9 am from the reception. Snowshoes and poles are yours to borrow "
     "<em>free of charge</em>.</p>", "en/news/snowshoe"),
    ("Early-booking bonus for the summer", "Tue, 01 Dec 2026 10:00:00 +0100", None, "", "en/news/early-booking"),
]

FORECAST = {
    "latitude": 47.06, "longitude": 11.31, "timezone": "Europe/Vienna",
    "current_units": {"time": "iso8601", "temperature_2m": "°C", "relative_humidity_2m": "%",
                      "weather_code": "wmo code", "wind_speed_10m": "km/h", "wind_direction_10m": "°"},
    "current": {"time": "2026-12-24T10:00", "temperature_2m": -3.4, "relative_humidity_2m": 62,
                "weather_code": 1, "wind_speed_10m": 11.9, "wind_direction_10m": 305},
    "daily_units": {"time": "iso8601", "weather_code": "wmo code", "temperature_2m_max": "°C",
                    "temperature_2m_min": "°C"},
    "daily": {"time": ["2026-12-24", "2026-12-25", "2026-12-26", "2026-12-27", "2026-12-28", "2026-12-29"],
              "weather_code": [1, 71, 73, 2, 0, 45],
              "temperature_2m_max": [0.8, -1.2, -2.6, 1.4, 2.9, 0.2],
              "temperature_2m_min": [-7.1, -6.4, -9.3, -8.8, -9.9, -5.0]},
}


def write_feed(folder, name, news, title, description, language):
    items = []
    for title_, date, picture, text, path in news:
        children = [E("title", text=title_), E("link", text=SITE + path), E("pubDate", text=date),
                    E("guid", text=SITE + path)]
        if text:
            children.append(E("description", text=text))
        if picture:
            # Relative to the feed: the service's own image address, wherever it runs.
            children.append(E("enclosure", {"url": f"/Image.ashx?id={picture}&width=480", "type": "image/jpeg",
                                            "length": "0"}))
        items.append(E("item", children=children))
    channel = E("channel", children=[E("title", text=title), E("link", text=SITE),
                                     E("description", text=description), E("language", text=language)] + items)
    write_xml(E("rss", {"version": "2.0"}, children=[channel]), os.path.join(folder, name))


def write_feeds():
    import json
    folder = os.path.join(DEMO, "feeds")
    os.makedirs(folder, exist_ok=True)
    write_feed(folder, "news.xml", NEWS, "Hotel Glimmerhorn – Neuigkeiten",
               "Neues aus dem Hotel Glimmerhorn in Sonnwies", "de")
    write_feed(folder, "news-en.xml", NEWS_EN, "Hotel Glimmerhorn – News",
               "News from the Hotel Glimmerhorn in Sonnwies", "en")
    with open(os.path.join(folder, "forecast.json"), "w", encoding="utf-8") as f:
        json.dump(FORECAST, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    write_feeds()
    with open(os.path.join(DEMO, "client.json"), "w", encoding="utf-8") as f:
        json.dump(CLIENT, f, ensure_ascii=False, indent=2)
        f.write("\n")

    write_xml(E("Settings", children=[E("Setting", {"key": k, "value": v}) for k, v in SETTINGS]),
              os.path.join(DEMO, "settings.xml"))

    for index, lang in enumerate(("de", "en")):
        def t(*texts):
            return texts[index]

        write_xml(E("Strings", children=[E("String", {"key": k, "value": v[index]}) for k, *v in STRINGS]),
                  os.path.join(DEMO, "strings", lang + ".xml"))
        folder = os.path.join(DEMO, "contents", lang)
        if os.path.isdir(folder):
            for f in os.listdir(folder):
                os.remove(os.path.join(folder, f))
        for c in site(t):
            write_xml(c, os.path.join(folder, c.get("contentId") + ".xml"))


if __name__ == "__main__":
    main()
