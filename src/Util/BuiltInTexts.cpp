/*
 * Keeps the carried German and English texts in one constant table and answers lookups from it. A
 * language tag from outside is first reduced by LanguageFor or CarriedLanguage to the exact code
 * "de" or "en", and Text and Table then pick the column by comparing with that code. Text goes
 * through Find for a single key, while Keys and Table walk the rows in their written order. The
 * functions change no shared state, so no call has to come before another.
 */
#include "BuiltInTexts.h"

#include <algorithm>
#include <vector>

namespace Tavlo::Util {

namespace {
// One row per key, grouped by what shows it. A new text the app draws gets its row here.
constexpr BuiltInText kTexts[] = {
    // Message boxes and the start-up error screen: also needed before the service has answered.
    {"Dialog_Yes", "Ja", "Yes"},
    {"Dialog_No", "Nein", "No"},
    {"Dialog_OK", "OK", "OK"},
    {"Dialog_Retry", "Wiederholen", "Retry"},
    {"Dialog_Exit", "Beenden", "Exit"},
    {"Dialog_Update", "Update", "Update"},
    {"Error_RetryRequest", "Verbindung ist fehlgeschlagen. Anfrage wiederholen?",
     "The connection failed. Retry the request?"},
    {"Error_OldVersion", "Ein Update ist verfügbar.", "An update is available."},
    {"Error_Submission_Refused",
     "Ihre Angaben konnten leider nicht übernommen werden. Bitte prüfen Sie sie und versuchen Sie es noch "
     "einmal.",
     "Sorry, your details could not be accepted. Please check them and try again."},
    {"Label_Preview", "Vorschau", "Preview"},
    // A start without the service: the device's copy of the last start is shown.
    {"Label_Offline", "Offline – Stand des letzten Starts", "Offline – as at the last start"},
    {"Error_Offline",
     "Der Dienst ist nicht erreichbar. Diese Seite ist offline nicht gespeichert, und es wurde nichts "
     "gesendet. Erneut versuchen?",
     "The service cannot be reached. This screen is not kept offline, and nothing was sent. Try again?"},

    // Forms of numbers and dates.
    {"Format_Language", "de", "en"},
    {"Format_Date", "DD.MM.YYYY", "DD/MM/YYYY"},
    {"Format_Gallery_Position", "{0} / {1}", "{0} / {1}"},

    // Contact rows.
    {"Label_Contact_Address", "Adresse", "Address"},
    {"Label_Contact_Phone", "Telefon", "Phone"},
    {"Label_Contact_Fax", "Fax", "Fax"},
    {"Label_Contact_Email", "E-Mail", "E-mail"},
    {"Label_Contact_Website", "Website", "Website"},

    // In-app web pages.
    {"Error_WebPage", "Die Seite konnte nicht geladen werden. Bitte prüfen Sie die Verbindung.",
     "The page could not be loaded. Please check the connection."},
    {"Label_Web_Fallback",
     "Diese Seite kann hier nicht angezeigt werden. Über den Link öffnet sie sich im Browser.",
     "This page cannot be shown here. The link opens it in the browser."},
    {"Label_Web_Back", "Zurück", "Back"},
    {"Label_TitleBar_Back", "Zurück", "Back"},
    {"Label_Web_Forward", "Vorwärts", "Forward"},
    {"Label_Web_Loading", "Wird geladen", "Loading"},
    {"Label_Web_OpenInBrowser", "Im Browser öffnen", "Open in browser"},

    // Coupons.
    {"Label_Coupon_ValidFromTo", "Gültig vom {0} bis {1}", "Valid from {0} to {1}"},
    {"Label_Coupon_ValidUntil", "Gültig bis {0}", "Valid until {0}"},
    {"Label_Coupon_ValidFrom", "Gültig ab {0}", "Valid from {0}"},
    {"Label_Coupon_ValidateQuestion",
     "Möchten Sie diesen Gutschein jetzt einlösen? Ein Gutschein kann nur einmal eingelöst werden.",
     "Would you like to redeem this coupon now? A coupon can be redeemed only once."},
    {"Label_Coupon_Redeem", "Einlösen", "Redeem"},
    {"Label_Coupon_Redeemed", "Eingelöst", "Redeemed"},
    {"Label_Coupon_AlreadyUsed", "Dieser Gutschein wurde bereits eingelöst.",
     "This coupon has already been redeemed."},

    // Quiz.
    {"Label_Quiz_ResultText", "Sie haben {0} von {1} Fragen richtig beantwortet.",
     "You answered {0} of {1} questions correctly."},
    {"Label_Quiz_Start", "Quiz starten", "Start the quiz"},
    {"Label_Quiz_Next", "Weiter", "Next"},

    // Sweepstake.
    {"Label_Sweepstake_FirstName", "Vorname", "First name"},
    {"Label_Sweepstake_LastName", "Nachname", "Last name"},
    {"Label_Sweepstake_Street", "Straße und Hausnummer", "Street and number"},
    {"Label_Sweepstake_ZIP", "PLZ", "Postcode"},
    {"Label_Sweepstake_City", "Ort", "Town"},
    {"Label_Sweepstake_Email", "E-Mail", "E-mail"},
    {"Label_Sweepstake_Answer", "Ihre Antwort", "Your answer"},
    {"Label_Sweepstake_Send", "Jetzt mitmachen", "Enter now"},
    {"Label_Sweepstake_TermsTitle", "Teilnahmebedingungen", "Terms of entry"},
    {"Label_Sweepstake_DenyTerms", "Ablehnen", "Decline"},
    {"Label_Sweepstake_AcceptTerms", "Akzeptieren", "Accept"},
    {"Error_Sweepstake_Required", "Pflichtfeld", "required"},
    {"Error_Sweepstake_WrongEmail", "Ungültige E-Mail-Adresse", "Wrong Email Format"},

    // Newsletter.
    {"Label_Newsletter_Email", "Ihre E-Mail-Adresse", "Your e-mail address"},
    {"Label_Newsletter_EmailPlaceholder", "name@beispiel.at", "name@example.com"},
    {"Label_Newsletter_SignIn", "Anmelden", "Subscribe"},
    {"Label_Newsletter_SignOut", "Abmelden", "Unsubscribe"},
    {"Error_Newsletter_NoEmail", "Bitte geben Sie Ihre E-Mail-Adresse ein.",
     "Please enter your e-mail address."},
    {"Error_Newsletter_NoValidEmail", "Bitte prüfen Sie Ihre E-Mail-Adresse.",
     "Please check your e-mail address."},
    {"Success_Newsletter_SignIn", "Danke! Sie erhalten ab sofort unseren Newsletter.",
     "Thank you! You will receive our newsletter from now on."},
    {"Success_Newsletter_SignOut", "Sie wurden vom Newsletter abgemeldet.",
     "You have been unsubscribed from the newsletter."},

    // Sharing.
    {"Label_Share_Facebook", "Facebook", "Facebook"},
    {"Label_Share_Twitter", "Twitter", "Twitter"},
    {"Label_Share_Email", "E-Mail", "E-mail"},
    {"Label_Share_NoMailProgram", "Auf diesem Gerät ist kein E-Mail-Programm eingerichtet.",
     "No e-mail program is set up on this device."},
    {"Label_Facebook_PostSuccess", "Ihr Beitrag wurde veröffentlicht. Danke fürs Teilen!",
     "Your post has been published. Thank you for sharing!"},
    {"Label_Facebook_PostFail", "Der Beitrag konnte leider nicht veröffentlicht werden.",
     "Sorry, the post could not be published."},
    {"Label_Twitter_PostSuccess", "Ihr Tweet wurde gesendet. Danke fürs Teilen!",
     "Your tweet has been sent. Thank you for sharing!"},
    {"Label_Twitter_PostFail", "Der Tweet konnte leider nicht gesendet werden.",
     "Sorry, the tweet could not be sent."},
    {"Label_Twitter_PinCaption", "PIN nach der Anmeldung:", "PIN shown after signing in:"},
    {"Label_Twitter_PinHint", "Melden Sie sich unten an und geben Sie die angezeigte PIN hier ein.",
     "Sign in below and type the PIN you are shown here."},
    {"Label_Twitter_PinConfirm", "Bestätigen", "Confirm"},
    {"Label_Twitter_WrongPin", "Falsche PIN", "Wrong PIN"},

    // Position and maps.
    {"Label_GPS_TurnOn", "Bitte erlauben Sie den Zugriff auf Ihren Standort, um Entfernungen zu sehen.",
     "Please allow access to your location to see distances."},
    {"Label_GPS_NotSupported", "Ihr Gerät kann den Standort leider nicht bestimmen.",
     "Sorry, your device cannot determine its location."},
    {"Label_Map_AddressNotFound", "Die Adresse wurde nicht gefunden.", "The address was not found."},
    {"Label_Map_BingProblem", "Der Kartendienst ist gerade nicht erreichbar. Bitte versuchen Sie es später.",
     "The map service cannot be reached right now. Please try again later."},
    {"Label_Map_Name", "Karte", "Map"},
    {"Label_Map_ZoomIn", "Vergrößern", "Zoom in"},
    {"Label_Map_ZoomOut", "Verkleinern", "Zoom out"},
    {"Label_Map_ShowAerial", "Luftbild zeigen", "Show aerial view"},
    {"Label_Map_ShowRoad", "Straßenkarte zeigen", "Show road map"},
    {"Label_Map_JumpTarget", "Zum Ziel", "Go to the destination"},
    {"Label_Map_JumpMe", "Mein Standort", "My location"},
    {"Label_MapButton_Open", "Karte öffnen", "Open the map"},
    {"Label_Map_Unavailable", "Die Karte ist derzeit nicht verfügbar.",
     "The map is not available at the moment."},
    {"Label_GPS_Searching", "Position wird ermittelt …", "Finding your position …"},
    {"Label_Weather_Unavailable", "Wetterdaten derzeit nicht verfügbar",
     "Weather data currently unavailable"},
    {"Label_News_Unavailable", "Nachrichten derzeit nicht verfügbar", "News currently unavailable"},
    {"Label_Webcam_Reloading", "Bild wird aktualisiert …", "Updating the picture …"},
    {"Label_Webcam_Reloaded", "Bild aktualisiert", "Picture updated"},
    {"Label_Webcam_ReloadFailed", "Das Bild konnte nicht aktualisiert werden.",
     "The picture could not be updated."},
    {"Label_Link_CannotOpen", "Diese Adresse kann auf diesem Gerät nicht geöffnet werden.",
     "This address cannot be opened on this device."},

    // Weather conditions, by the condition codes the weather control draws.
    {"WeatherCode_chance_of_rain", "Regen möglich", "Chance of rain"},
    {"WeatherCode_chance_of_snow", "Schnee möglich", "Chance of snow"},
    {"WeatherCode_chance_of_storm", "Sturm möglich", "Chance of storm"},
    {"WeatherCode_chance_of_tstorm", "Gewitter möglich", "Chance of thunderstorm"},
    {"WeatherCode_cloudy", "Bewölkt", "Cloudy"},
    {"WeatherCode_dust", "Staub", "Dust"},
    {"WeatherCode_flurries", "Schneegestöber", "Flurries"},
    {"WeatherCode_fog", "Nebel", "Fog"},
    {"WeatherCode_haze", "Dunst", "Haze"},
    {"WeatherCode_icy", "Glatteis", "Icy"},
    {"WeatherCode_mist", "Leichter Nebel", "Mist"},
    {"WeatherCode_mostly_cloudy", "Überwiegend bewölkt", "Mostly cloudy"},
    {"WeatherCode_mostly_sunny", "Überwiegend sonnig", "Mostly sunny"},
    {"WeatherCode_partly_cloudy", "Teilweise bewölkt", "Partly cloudy"},
    {"WeatherCode_rain_snow", "Schneeregen", "Rain and snow"},
    {"WeatherCode_rain", "Regen", "Rain"},
    {"WeatherCode_showers", "Schauer", "Showers"},
    {"WeatherCode_sleet", "Graupel", "Sleet"},
    {"WeatherCode_smoke", "Rauch", "Smoke"},
    {"WeatherCode_snow", "Schnee", "Snow"},
    {"WeatherCode_storm", "Sturm", "Storm"},
    {"WeatherCode_sunny", "Sonnig", "Sunny"},
    {"WeatherCode_thunderstorm", "Gewitter", "Thunderstorm"},
};
} // namespace

// The span views the constant table itself, so it and the rows it shows stay valid for the whole
// run of the program. Its length comes from the array type: a new row is included without a count
// to adjust.
std::span<const BuiltInText> BuiltInTexts::All()
{
    return kTexts;
}

// Scans the rows from the top, so the cost grows with the table, and if a key stood in two rows
// the upper one would win. The pointer leads into the constant table: the caller must not free it
// and may keep it.
const BuiltInText* BuiltInTexts::Find(QStringView key)
{
    // The match is exact and case-sensitive: "Dialog_OK" is found, "dialog_ok" is not. The key is
    // viewed as Latin-1 and compared without building a QString for each row, which works as long
    // as keys stay plain ASCII.
    const auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                                 [&](const BuiltInText& row) { return key == QLatin1StringView(row.key); });
    // The iterator of a plain array is a pointer, so a hit can be returned as it is. The end
    // position points past the last row and must never be read, hence the change to nullptr.
    return it == std::end(kTexts) ? nullptr : it;
}

// The language has to be the exact code. For "Dialog_Yes", "de" gives "Ja", but "de-AT", "DE" or
// an empty text gives "Yes", because whatever differs from "de" takes the English column. Markers
// such as {0} come back unfilled; putting the values in is left to the caller.
QString BuiltInTexts::Text(QStringView key, const QString& language)
{
    const BuiltInText* row = Find(key);
    // An unknown key has no row to read. The null result also lets a caller tell it from a row
    // whose text is empty.
    if (!row) return {};
    // The texts hold umlauts, dashes and ellipses as UTF-8 sequences of several bytes. Reading
    // them as Latin-1, as is done for the keys, would turn "Zurück" into "ZurÃ¼ck".
    return QString::fromUtf8(language == German ? row->german : row->english);
}

// Keys come in table order, neither sorted nor freed of duplicates.
QStringList BuiltInTexts::Keys()
{
    QStringList keys;
    // The row count is known beforehand, so the list grows once. The cast turns the unsigned array
    // size into Qt's signed size type.
    keys.reserve(qsizetype(std::size(kTexts)));
    for (const BuiltInText& row : kTexts)
        keys << QString::fromLatin1(row.key);
    return keys;
}

// Builds a fresh object on each call, so changing one returned table does not touch the constant
// rows. The language is matched as strictly as in Text: "de" fills it with German, anything else
// with English.
StringObject BuiltInTexts::Table(const QString& language)
{
    // This list is only a local carrier and ends with the call. The pointers in it lead to string
    // literals, which last as long as the program, so a table that refers to those texts can
    // outlive this function.
    std::vector<StringObject::RawEntry> entries;
    entries.reserve(std::size(kTexts));
    // The same choice of column as in Text, so a table and a single lookup agree for every
    // language value. The bytes are handed on as UTF-8 without conversion; a change to the rule
    // here has to be made in Text as well.
    for (const BuiltInText& row : kTexts)
        entries.push_back({row.key, language == German ? row.german : row.english});
    StringObject table;
    table.SetRaw(entries.data(), entries.size());
    return table;
}

// Only the first two letters decide and the region is dropped. The result is one of the two
// constants or empty, never a piece of the tag.
QString BuiltInTexts::CarriedLanguage(QStringView tag)
{
    // Surrounding blanks are cut first, so " de-AT " counts as "de-AT". A tag shorter than two
    // characters is taken whole: "d" or an empty tag passes on and then matches neither language.
    const QStringView primary = tag.trimmed().left(2);
    // The third character must be a separator, or the first two letters are just the start of a
    // longer word: "den" and "deu" are turned away here, "de-AT" and "de_CH" go on. The size is
    // tested before the index because a bare "de" has no third character.
    if (tag.trimmed().size() > 2 && tag.trimmed()[2] != u'-' && tag.trimmed()[2] != u'_') return {};
    // The constant is returned instead of the typed letters, so "DE_ch" gives lower-case "de".
    // Text and Table rely on that, as their own comparison is case-sensitive.
    if (primary.compare(German, Qt::CaseInsensitive) == 0) return German;
    if (primary.compare(English, Qt::CaseInsensitive) == 0) return English;
    // A well-formed tag of another language, such as "fr-FR", ends here. LanguageFor takes the
    // empty result as the sign to try the next tag.
    return {};
}

// The result is always "de" or "en" and never empty, so it can go straight into Text or Table.
QString BuiltInTexts::LanguageFor(const QStringList& preferredLanguages)
{
    // The order of the list is the order of preference, and the first carried language ends the
    // search. With "fr-FR", "de-AT", "en-US" the first tag gives nothing and the second gives
    // "de"; with "en-GB", "de-DE" the result is "en" although German is listed too.
    for (const QString& tag : preferredLanguages)
        if (const QString carried = CarriedLanguage(tag); !carried.isEmpty()) return carried;
    // Reached for an empty list as well as for one such as "fr-FR", "it-IT". English is also what
    // Text and Table take for an unknown code, so the fallbacks match.
    return English;
}

} // namespace Tavlo::Util
