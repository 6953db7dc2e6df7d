// The phone, e-mail, contact and link button controls and the viewer's fallback web control: what
// each shows and what a tap opens.
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Core/PopUpManager.h"
#include "Viewer/Component/MenuButton.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/TextComponent.h"
#include "Viewer/Component/WebLink.h"
#include "Viewer/Controls/Contact/ContactControl.h"
#include "Viewer/Controls/Contact/EmailAddressControl.h"
#include "Viewer/Controls/Contact/PhoneNumberControl.h"
#include "Viewer/Controls/Menu/LinkButtonControl.h"
#include "Viewer/Controls/Web/WebControl.h"

#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
namespace Platform = Tavlo::Core::Platform;

// Skins hand the handler on as a QObject, as the view container is one.
struct ObjectHandler : QObject, RecordingHandler
{
};

// Builds the contact, link and web controls from small XML elements, gives each its skin, and taps
// it through a skin part or a handler method. What a tap does ends up in one of three places that
// the checks read: the fake opener's list of addresses, the handler's list of sub-contents, or the
// message box on top of the pop-up manager. The opener is new for each row and the pop-ups are
// cleared after it, so a count of one always belongs to one tap. The pop-up root is lent to the
// manager for the whole run and taken back at its end.
class ContactControlsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Shared with the platform services, so the test reads the very object that the controls open
    // addresses through.
    std::shared_ptr<Platform::FakeUrlOpener> opener;
    QQuickItem popUpRoot;

    // The text of the box open over the screen; empty when none is.
    static QString ShownMessage()
    {
        // The cast gives null both when nothing is open and when the top pop-up is something other
        // than a message box, so either case reads as no message.
        auto* box = qobject_cast<MessageBox*>(Tavlo::Core::PopUpManager::Instance().Top());
        return box ? box->message() : QString();
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        // An item starts at zero by zero, so the root gets an area before the manager is handed
        // it.
        popUpRoot.setSize({480, 800});
        Tavlo::Core::PopUpManager::Instance().SetRoot(&popUpRoot);
    }
    // Runs after each row, a failed one included, so a box left open by a refused address is not
    // read as the next row's message.
    void cleanup() { Tavlo::Core::PopUpManager::Instance().Clear(); }
    void init()
    {
        // Made again for each data row: the list starts empty, and a hasHandler changed by
        // richTextLinkOutside() does not carry over.
        opener = std::make_shared<Platform::FakeUrlOpener>();
        Platform::Services::Instance().SetUrlOpener(opener);
    }
    void cleanupTestCase()
    {
        // The root is a member and dies with this object, while the manager is a shared instance
        // that must not keep its address.
        Tavlo::Core::PopUpManager::Instance().SetRoot(nullptr);
        Platform::Services::Instance().Reset();
    }

    void tapOpens_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("opened"); // encoded; empty: nothing opened
        // Each blank becomes a hyphen and the leading plus stays.
        QTest::newRow("phone with blanks") << "<PhoneNumber>+49 89 99998 210</PhoneNumber>"
                                           << "tel:+49-89-99998-210";
        // A plain # would start the URL's fragment and cut the number off after *31, so it has to
        // arrive as %23.
        QTest::newRow("phone with #") << "<PhoneNumber>*31#0800 1</PhoneNumber>"
                                      << "tel:*31%230800-1";
        // An element without text must open nothing at all, not a bare tel: address.
        QTest::newRow("empty phone") << "<PhoneNumber/>"
                                     << "";
        QTest::newRow("mail") << "<EmailAddress>info@glimmerhorn.example</EmailAddress>"
                              << "mailto:info@glimmerhorn.example";
        // The whole value has to stay the recipient. The question mark, the equals signs and the
        // ampersand are therefore encoded, so no bcc or body header comes out of it, and of the
        // two @ signs only the last stays plain.
        QTest::newRow("mail with header text")
            << "<EmailAddress>a@b.example?bcc=x@y.example&amp;body=Hi</EmailAddress>"
            << "mailto:a%40b.example%3Fbcc%3Dx@y.example%26body%3DHi";
    }
    void tapOpens()
    {
        QFETCH(QString, xml);
        QFETCH(QString, opened);
        const XmlElement element = Xml(xml.toUtf8().constData());
        std::unique_ptr<ContactLinkControl> control;
        if (element.Name() == u"PhoneNumber")
            control = std::make_unique<PhoneNumberControl>();
        else
            control = std::make_unique<EmailAddressControl>();
        // No handler is given, as phone and mail links go to the opener and never need one here.
        control->InitializeContentControl(element, nullptr);
        control->createSkin();
        // The skin shows the value as written.
        QQuickItem* link = control->skinPart(QStringLiteral("labelLink"));
        QVERIFY(link);
        // The label keeps the blanks and the # that the opened address has replaced.
        QCOMPARE(link->property("text").toString(), ContentControl::OwnText(element));
        control->HandleLabelLinkClick();
        if (opened.isEmpty()) {
            QVERIFY(opener->opened.isEmpty());
            return;
        }
        QCOMPARE(opener->opened.size(), 1);
        const QUrl url = opener->opened.first();
        // Compared in encoded form, so that a %23 or %3F in the table must really be there;
        // toString() may show some characters decoded.
        QCOMPARE(QString::fromLatin1(url.toEncoded()), opened);
        // With the question mark encoded the address has no query part, which is where mail
        // headers would sit.
        QVERIFY(!url.hasQuery());
    }

    void contactFillsAtTheLaterReadiness_data()
    {
        QTest::addColumn<bool>("elementFirst");
        QTest::newRow("element, then skin") << true;
        QTest::newRow("skin, then element") << false;
    }
    // The contact needs both its element and its skin, and whichever call comes second has to fill
    // the fields. Both orders run through the same checks below.
    void contactFillsAtTheLaterReadiness()
    {
        QFETCH(bool, elementFirst);
        // The children cover each case a field can be in: with text, empty, blanks only, and, for
        // Text, left out.
        const XmlElement element =
            Xml("<Contact><Address>Dorfstraße 12\n87999 Sonnwies</Address>"
                "<PhoneNumber>+49 89 1</PhoneNumber><Fax></Fax>"
                "<EmailAddress>  </EmailAddress><WebsiteUrl>www.example.org</WebsiteUrl>"
                "</Contact>");
        ContactControl contact;
        ObjectHandler handler;
        if (elementFirst) {
            contact.InitializeContentControl(element, &handler);
            QVERIFY(!contact.showAddress()); // not before the skin is there
            contact.createSkin();
        } else {
            contact.createSkin();
            // A skin alone has nothing to show yet, so the address stays hidden until the element
            // comes.
            QVERIFY(!contact.showAddress());
            contact.InitializeContentControl(element, &handler);
        }
        QVERIFY(contact.showAddress());
        QCOMPARE(contact.textAddress(), QStringLiteral("Dorfstraße 12\n87999 Sonnwies"));
        QVERIFY(contact.showPhoneNumber());
        QVERIFY(!contact.showFax());          // empty text: hidden like a missing child
        QVERIFY(!contact.showEmailAddress()); // blanks alone too
        QVERIFY(contact.showWebsiteUrl());
        QVERIFY(!contact.showText()); // missing

        // The embedded phone control dials; the website opens inside the app.
        auto* phone = qobject_cast<PhoneNumberControl*>(contact.skinPart(QStringLiteral("phoneNumber")));
        QVERIFY(phone);
        // The embedded control gets the number as written; the hyphens appear only in the address
        // it opens.
        QCOMPARE(phone->Value(), QStringLiteral("+49 89 1"));
        // isVisible() is the effective visibility and is false for a child of a hidden item, so
        // the second half lets the part pass when the contact itself does not show.
        QVERIFY(phone->isVisible() || !contact.isVisible());
        phone->HandleLabelLinkClick();
        // Comparing the whole list also proves that filling the contact opened nothing before the
        // tap.
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(QStringLiteral("tel:+49-89-1"))});
        auto* mail = contact.skinPart(QStringLiteral("emailAddress"));
        // The part exists even for a blank value; it is hidden, not left out of the skin.
        QVERIFY(mail && !mail->property("visible").toBool());
        auto* site = qobject_cast<WebLink*>(contact.skinPart(QStringLiteral("webLink")));
        QVERIFY(site);
        site->HandleLabelLinkClick();
        QCOMPARE(handler.subContents.size(), 1);
        QCOMPARE(handler.subContents.first().ToString(),
                 QStringLiteral("<Content><Web><URL>http://www.example.org</URL></Web></Content>"));
    }

    void fallbackWebControlShowsTheAddress()
    {
        // Hosts without a web view of their own: the address as a link that opens outside the app.
        WebControl web;
        // In the contact test a WebLink with a handler opens its site inside the app; here, under
        // a web control made without one, the address must reach the opener.
        web.InitializeContentControl(Xml("<Web><URL>http://127.0.0.1/p.html</URL></Web>"), nullptr);
        web.createSkin();
        QVERIFY(web.FitHeightToContainer());
        auto* link = qobject_cast<WebLink*>(web.skinPart(QStringLiteral("webLink")));
        QVERIFY(link);
        QCOMPARE(link->webUrl(), QStringLiteral("http://127.0.0.1/p.html"));
        link->HandleLabelLinkClick();
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/p.html"))});
        // A line above it says why there is no page.
        auto* info = qobject_cast<TextComponent*>(web.skinPart(QStringLiteral("txtInfo")));
        QVERIFY(info);
        // Only the presence of a text is checked, so its wording may change freely.
        QVERIFY(!info->text().isEmpty());
    }

    // No row fills both inApp and outside. Both empty means either a refusal with a message, when
    // cannotOpen is set, or a tap that does nothing at all.
    void linkButton_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("inApp");   // the sub-content's address
        QTest::addColumn<QString>("outside"); // the address opened outside
        QTest::addColumn<bool>("cannotOpen"); // the guest is told the device cannot open it
        QTest::newRow("http: in the app") << "<LinkButton label='a' url='http://127.0.0.1/p.html'/>"
                                          << "http://127.0.0.1/p.html"
                                          << "" << false;
        QTest::newRow("https: outside") << "<LinkButton label='a' url='https://example.org/b'/>"
                                        << ""
                                        << "https://example.org/b" << false;
        // The way into the app is taken for lower-case http only, so this one goes outside. The
        // opener still sees a lower-case scheme because QUrl normalises it.
        QTest::newRow("HTTP: outside") << "<LinkButton label='a' url='HTTP://example.org/'/>"
                                       << ""
                                       << "http://example.org/" << false;
        QTest::newRow("mailto: outside") << "<LinkButton label='a' url='mailto:info@glimmerhorn.example'/>"
                                         << ""
                                         << "mailto:info@glimmerhorn.example" << false;
        QTest::newRow("javascript: refused") << "<LinkButton label='a' url='javascript:alert(1)'/>"
                                             << ""
                                             << "" << true;
        QTest::newRow("no url") << "<LinkButton label='a' contentId='5'/>"
                                << ""
                                << "" << false;
        // The same address opens in the app in the first row; nonav turns the tap off, and without
        // a message.
        QTest::newRow("nonav") << "<LinkButton label='a' nonav='true' url='http://127.0.0.1/p.html'/>"
                               << ""
                               << "" << false;
        // The same opener takes https and mailto in the rows above, so it is the scheme that gets
        // this address refused.
        QTest::newRow("custom scheme refused") << "<LinkButton label='a' url='someapp://open'/>"
                                               << ""
                                               << "" << true;
    }
    void linkButton()
    {
        QFETCH(QString, xml);
        QFETCH(QString, inApp);
        QFETCH(QString, outside);
        QFETCH(bool, cannotOpen);
        LinkButtonControl button;
        RecordingHandler handler;
        button.InitializeContentControl(Xml(xml.toUtf8().constData()), &handler);
        button.createSkin();
        // Tapped through the skin's button, as the user does.
        auto* face = qobject_cast<MenuButton*>(button.skinPart(QStringLiteral("button")));
        QVERIFY(face);
        face->click();
        QVERIFY(handler.selected.isEmpty()); // contentId is not used
        // Both lists are counted in every row, so an address that goes both ways, or twice, fails.
        QCOMPARE(handler.subContents.size(), inApp.isEmpty() ? 0 : 1);
        if (!inApp.isEmpty())
            QCOMPARE(handler.subContents.first().ToString(),
                     QStringLiteral("<Content><Web><URL>%1</URL></Web></Content>").arg(inApp));
        QCOMPARE(opener->opened.size(), outside.isEmpty() ? 0 : 1);
        if (!outside.isEmpty()) QCOMPARE(opener->opened.first().toString(), outside);
        // An empty text stands for no box, so the other rows also prove that no message came up.
        QCOMPARE(ShownMessage(), cannotOpen ? BuiltInText(WebLink::CANNOT_OPEN_KEY) : QString());
    }

    // A link in a rich text goes the way of every link: a scheme that may not leave the app, or
    // one the device has no program for, is said to be impossible here.
    void richTextLinkOutside_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("hasProgram");
        QTest::addColumn<bool>("cannotOpen");
        QTest::newRow("tel: handed on") << "tel:+43512" << true << false;
        // The row above shows that tel is allowed; here only the program is missing, and the guest
        // gets the same message as for a refused scheme.
        QTest::newRow("tel: no program for it") << "tel:+43512" << false << true;
        // A program is there, so the refusal can only come from the scheme.
        QTest::newRow("javascript: refused") << "javascript:alert(1)" << true << true;
        QTest::newRow("custom scheme refused") << "someapp://open" << true << true;
    }
    void richTextLinkOutside()
    {
        QFETCH(QString, link);
        QFETCH(bool, hasProgram);
        QFETCH(bool, cannotOpen);
        opener->hasHandler = hasProgram;
        ObjectHandler handler;
        TextComponent text;
        // The text takes its handler as a QObject, hence an ObjectHandler here and not the bare
        // RecordingHandler of linkButton().
        text.setContentEventHandlerObject(&handler);
        text.OpenLink(link);
        QVERIFY(handler.subContents.isEmpty());
        // An address without a program must not be listed as opened either.
        QCOMPARE(opener->opened.size(), cannotOpen ? 0 : 1);
        QCOMPARE(ShownMessage(), cannotOpen ? BuiltInText(WebLink::CANNOT_OPEN_KEY) : QString());
    }
};

QTEST_MAIN(ContactControlsTest)
#include "tst_contactcontrols.moc"
