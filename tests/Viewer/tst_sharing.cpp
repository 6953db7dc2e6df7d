// The share data (its XML form, the tweet cut, the mail body and the mailto address) and the share
// bar: which channels it offers for which settings, and what each button hands on.
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Core/SorviApplication.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Controls/Share/ShareBarControl.h"
#include "Viewer/Data/CommunFeatPostData.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::BL::AppSettingManager;
using Tavlo::Util::GlobalSettings;

using Settings = QList<std::pair<QString, QString>>;
// Checks the share data as plain values first, then the bar that fills it from the app settings
// and the screen's content. Most bar tests follow one path: apply settings, build the bar through
// Show, call a click handler, and look at what reached the recording handler (Facebook, Twitter)
// or the fake URL opener (mail). Settings must be applied before the bar is built. The handler,
// the opener, the pop-up manager and the preview flag are shared by all tests, so cleanup puts
// them back each time. The macro lets the list of setting pairs be used as a test data column.
Q_DECLARE_METATYPE(Settings)

namespace {
// A minimal application object, needed because preview events are signals of the application. The
// preview test creates it locally, so the other tests run without one.
class PlainApp : public Tavlo::Core::SorviApplication
{
public:
    double scaleFactor() const override { return 1; }
};

// The picture defaults to empty, so comparing with a value built here also asserts that no picture
// was set.
CommunFeatPostData postData(const QString& head, const QString& title, const QString& description,
                            const QString& link, const QString& picture = {})
{
    CommunFeatPostData data;
    data.Head = head;
    data.Title = title;
    data.Description = description;
    data.Link = link;
    data.Picture = picture;
    return data;
}

// The baseline in which all three channels are valid. Tests drop or change single entries of it,
// so a channel that disappears can be put down to that entry. The addresses differ per channel,
// which shows up any mix-up between them.
const Settings AllChannels{
    {"ImageServiceURL", "http://127.0.0.1:1/Image.ashx"},
    {"IsFacebookEnabled", "true"},
    {"FacebookAppID", "app-1"},
    {"FacebookTitle", "FB head"},
    {"FacebookWebsite", "http://fb.example/"},
    {"FacebookIcon", "17"},
    {"IsTwitterEnabled", "true"},
    {"TwitterTitle", "TW head"},
    {"TwitterWebsite", "http://tw.example/"},
    {"TwitterAppName", "App"},
    {"TwitterConsumerKey", "key"},
    {"TwitterConsumerSecret", "secret"},
    {"IsEmailEnabled", "true"},
    {"EmailTitle", "Mail subject"},
    {"EmailWebsite", "http://mail.example/"},
};
} // namespace

class SharingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Holds the bars as child items; it is sized but not shown.
    std::unique_ptr<QQuickWindow> window;
    // Shared with the platform services: the bar opens addresses through them while the tests read
    // the same object's list.
    std::shared_ptr<Tavlo::Core::Platform::FakeUrlOpener> opener;
    // Bars keep its address. Resetting it by assignment leaves that address unchanged, which would
    // not hold if it were recreated.
    RecordingHandler handler;

    // Sets the content first, then initializes, then puts the bar into the window, and returns
    // once the skin is loaded, since skinPart and the heights depend on it.
    ShareBarControl* Show(const ShareContent& content)
    {
        auto* bar = new ShareBarControl;
        bar->SetShareContent(content);
        bar->InitializeContentControl({}, &handler);
        bar->setWidth(480);
        // The item parent places the bar in the scene, while the object parent below it settles
        // ownership. Cleanup finds the bar through the former.
        bar->setParentItem(window->contentItem());
        bar->setParent(window->contentItem());
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer,
        // so a missing skin ends the whole run here.
        if (!QTest::qWaitFor([bar] { return bar->isCreationComplete(); }, 3000)) qFatal("no skin");
        return bar;
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
        opener = std::make_shared<Tavlo::Core::Platform::FakeUrlOpener>();
        // Replaces the real opener, so a mail click does not start a program on the test machine.
        Tavlo::Core::Platform::Services::Instance().SetUrlOpener(opener);
    }
    // Undoes what tests change, because a failed check returns early and would skip any reset
    // written at the end of a test. The bars go first, while the handler they point to is still as
    // they left it.
    void cleanup()
    {
        qDeleteAll(window->contentItem()->childItems());
        handler = RecordingHandler();
        opener->opened.clear();
        opener->hasHandler = true;
        Tavlo::Core::PopUpManager::Instance().Clear();
        GlobalSettings::ViewerRunsInPreviewMode = false;
    }
    void cleanupTestCase()
    {
        AppSettingManager::Reset();
        Tavlo::Core::Platform::Services::Instance().Reset();
    }

    void postDataXml()
    {
        // The head and link hold characters that XML must escape, and the description holds a line
        // break that must be kept.
        const CommunFeatPostData data = postData("H & <h>", "T", "line 1\nline 2", "http://l/?a=1&b=2", "p");
        const XmlElement xml = data.CreateXML();
        QCOMPARE(xml.ToString(),
                 QStringLiteral("<PostData><Head>H &amp; &lt;h&gt;</Head><Title>T</Title>"
                                "<Description>line 1\nline 2</Description>"
                                "<Link>http://l/?a=1&amp;b=2</Link><Picture>p</Picture></PostData>"));
        // The round trip goes through UTF-8 bytes, so writing, escaping and parsing must together
        // give back equal data.
        CommunFeatPostData back;
        back.FillByXML(XmlElement::Parse(xml.ToUtf8()));
        QCOMPARE(back, data);

        // Absent children leave their fields as they were; CDATA reads as text.
        CommunFeatPostData partial = postData("keep", "old", "keep too", "", "");
        // Title and Link are present and replace "old" and the empty link. Head and Description
        // are absent and keep their values.
        partial.FillByXML(Xml("<PostData><Title><![CDATA[a<b]]></Title><Link>x</Link></PostData>"));
        QCOMPARE(partial, postData("keep", "a<b", "keep too", "x"));
    }

    void tweet_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tweet");
        // One unit short of 136, the length at which a long tweet is cut, so whatever follows it
        // lies across the cut.
        const QString a135(135, u'a');
        // Fixes the order head, link, title with one blank between the parts. The next row shows
        // that empty parts bring no blank with them.
        QTest::newRow("all three") << "Hotel:"
                                   << "http://h/"
                                   << "Welcome"
                                   << "Hotel: http://h/ Welcome";
        QTest::newRow("title only") << ""
                                    << ""
                                    << "Welcome"
                                    << "Welcome";
        // The blank head counts as a part: its own blank plus the joining one gives two before
        // "T".
        QTest::newRow("a blank head is kept") << " "
                                              << ""
                                              << "T"
                                              << "  T";
        // The limit itself is allowed, so nothing is cut at exactly 140.
        QTest::newRow("exactly 140 stays") << ""
                                           << "" << QString(140, u'x') << QString(140, u'x');
        // 136 units and three dots make 139, one below the limit.
        QTest::newRow("150 is cut to 136 and dots") << ""
                                                    << "" << QString(150, u'x') << QString(136, u'x') + "...";
        // Joined, this is 100 + 1 + 50 + 1 + 1 = 153 units, so it is cut. The first 136 are the
        // head, one blank and 35 units of the link; the title is lost entirely.
        QTest::newRow("head and link count") << QString(100, u'h') << QString(50, u'l') << "t"
                                             << QString(100, u'h') + " " + QString(35, u'l') + "...";
        // An emoji is two units; 136 falls between them.
        QTest::newRow("emoji across the cut")
            << ""
            << "" << a135 + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, u'b') << a135 + "...";
        // An emoji ending exactly at 136 is kept whole.
        QTest::newRow("emoji ending at the cut")
            << ""
            << "" << QString(134, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, u'b')
            << QString(134, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "...";
        // "e" and a combining acute: the accent at 136 would be cut from its letter.
        QTest::newRow("combining mark across the cut")
            << ""
            << "" << a135 + QString::fromUtf8("e\xCC\x81") + QString(10, u'b') << a135 + "...";
        // A flag is two regional indicators, four units.
        QTest::newRow("flag across the cut")
            << ""
            << "" << QString(133, u'a') + QString::fromUtf8("\xF0\x9F\x87\xA6\xF0\x9F\x87\xB9") + "bbbbbb"
            << QString(133, u'a') + "...";
    }
    void tweet()
    {
        QFETCH(QString, head);
        QFETCH(QString, link);
        QFETCH(QString, title);
        // The description is filled in on purpose: it appears in no expected tweet, so any use of
        // it fails the comparison.
        const QString tweet = postData(head, title, "never used", link).toStringTwitter();
        QTEST(tweet, "tweet");
        // Size counts UTF-16 units, the same measure the rows above use, not visible characters.
        QVERIFY(tweet.size() <= CommunFeatPostData::TweetLimit);
    }

    void mailBody_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("body");
        // Title and description are each followed by an empty line, the link by nothing. That is
        // why a description alone still ends in two line breaks in the next row.
        QTest::newRow("all") << "T"
                             << "D"
                             << "L"
                             << "T\n\nD\n\nL";
        QTest::newRow("description only") << ""
                                          << "D"
                                          << ""
                                          << "D\n\n";
        // A part holding a single blank is treated like an empty one, unlike the blank head in a
        // tweet.
        QTest::newRow("one blank is left out") << " "
                                               << "D"
                                               << " "
                                               << "D\n\n";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void mailBody()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, link);
        // The word "head" is in no expected body, because the head goes into the mail's subject.
        QTEST(postData("head", title, description, link).toStringEmail(), "body");
    }

    void mailto_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("address");
        // Blanks must become %20, as a plus sign may be shown literally by a mail program. The two
        // line breaks after the title become two CRLF pairs.
        QTest::newRow("blanks") << "Hotel Glimmerhorn"
                                << "A room"
                                << ""
                                << "mailto:?subject=Hotel%20Glimmerhorn&body=A%20room%0D%0A%0D%0A";
        // A plus left as it is could be read as a blank, so it is written as %2B.
        QTest::newRow("plus is data") << "1+1"
                                      << ""
                                      << "a+b"
                                      << "mailto:?subject=1%2B1&body=a%2Bb%0D%0A%0D%0A";
        // The characters that separate or end query items are encoded, so both texts stay inside
        // their own values and the address keeps just a subject and a body.
        QTest::newRow("no header can be added")
            << "x&cc=evil@x"
            << ""
            << "?bcc=y#z"
            << "mailto:?subject=x%26cc%3Devil%40x&body=%3Fbcc%3Dy%23z%0D%0A%0D%0A";
        // All three kinds of line break become one CRLF each, and an existing CRLF is not doubled.
        // The body has three of its own plus the two that follow a description, five in all.
        QTest::newRow("line breaks become CRLF")
            << "a\r\nb"
            << ""
            << "one\ntwo\rthree\r\n"
            << "mailto:?subject=a%0D%0Ab&body=one%0D%0Atwo%0D%0Athree%0D%0A%0D%0A%0D%0A";
        // Percent encoding works on the UTF-8 bytes, so "ü" takes two escapes and each of the two
        // Japanese characters takes three.
        QTest::newRow("non-Latin text")
            << QString::fromUtf8("Grüß Gott") << "" << QString::fromUtf8("日本")
            << "mailto:?subject=Gr%C3%BC%C3%9F%20Gott&body=%E6%97%A5%E6%9C%AC%0D%0A%0D%0A";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "mailto:?subject=&body=";
    }
    void mailto()
    {
        QFETCH(QString, head);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const CommunFeatPostData data = postData(head, title, description, "");
        const QUrl url = data.ToMailtoUrl();
        QVERIFY(url.isValid());
        QTEST(QString::fromLatin1(url.toEncoded()), "address");
        // A mail program reading the query gets the texts back, line breaks as CRLF.
        const QUrlQuery query(url);
        // Folding CRLF to a single line feed first keeps the second replacement from turning
        // "\r\n" into "\r\r\n".
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
                 QString(head).replace("\r\n", "\n").replace("\n", "\r\n"));
        // An ampersand leaking out of a text would add items to the query; exactly one body must
        // be found.
        QCOMPARE(query.allQueryItemValues("body", QUrl::FullyDecoded).size(), 1);
    }

    void channels_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("asked"); // F, T, E as the content's switches
        QTest::addColumn<QString>("offered");
        // Leaves one entry out, which is a different case from an entry that is present but empty.
        auto without = [](const QString& key) {
            Settings s;
            for (const auto& kv : AllChannels)
                if (kv.first != key) s << kv;
            return s;
        };
        // Changes the value of an existing entry. A key that is not in the list is silently
        // ignored, so a misspelt one would leave the settings valid.
        auto with = [](const QString& key, const QString& value) {
            Settings s = AllChannels;
            for (auto& kv : s)
                if (kv.first == key) kv.second = value;
            return s;
        };
        QTest::newRow("all asked, all valid") << AllChannels << "FTE"
                                              << "FTE";
        QTest::newRow("only what the content asks") << AllChannels << "T"
                                                    << "T";
        QTest::newRow("secret missing: no Twitter") << without("TwitterConsumerSecret") << "FTE"
                                                    << "FE";
        // An empty value disables the channel just as a missing one does, although the channel's
        // switch is "true".
        QTest::newRow("empty app name: no Twitter") << with("TwitterAppName", "") << "FTE"
                                                    << "FE";
        QTest::newRow("empty app id: no Facebook") << with("FacebookAppID", "") << "FTE"
                                                   << "TE";
        QTest::newRow("mail switched off") << with("IsEmailEnabled", "no") << "FTE"
                                           << "FT";
        // Without any settings no channel is valid, even though the content asks for all of them.
        QTest::newRow("no settings answer") << Settings{} << "FTE"
                                            << "";
    }
    void channels()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, asked);
        QFETCH(QString, offered);
        // Has to come before Show, so that the bar is built with this row's settings.
        ApplyFreshSettings(settings);
        ShareContent content;
        content.FacebookEnabled = asked.contains('F');
        content.TwitterEnabled = asked.contains('T');
        content.EmailEnabled = asked.contains('E');
        ShareBarControl* bar = Show(content);
        QString shown;
        // The buttons are visited in a fixed order, so the collected letters can be compared
        // directly with a string such as "FE".
        for (const char* part : {"btnFacebook", "btnTwitter", "btnEmail"}) {
            QQuickItem* item = bar->skinPart(QString::fromLatin1(part));
            QVERIFY(item);
            // Index 3 is the first letter after "btn": F, T or E.
            if (item->isVisible()) shown += QChar::fromLatin1(part[3]);
        }
        QCOMPARE(shown, offered);
        // Post data must exist exactly for the offered channels, so a hidden button has nothing to
        // hand on.
        QCOMPARE(bar->PostDataFacebook().has_value(), offered.contains('F'));
        QCOMPARE(bar->PostDataTwitter().has_value(), offered.contains('T'));
        QCOMPARE(bar->PostDataEmail().has_value(), offered.contains('E'));
        // With no channel left the bar must take up no room in the screen.
        QCOMPARE(bar->implicitHeight() > 0, !offered.isEmpty());
    }

    void buttonsHandOnTheirCopies()
    {
        ApplyFreshSettings(AllChannels);
        ShareBarControl* bar = Show({"Headline", "Text", true, true, true});
        // Shows where each field comes from: head and link from the channel's settings, title and
        // description from the content. The picture address is put together from the image
        // service's address and the icon number 17.
        QCOMPARE(*bar->PostDataFacebook(),
                 postData("FB head", "Headline", "Text", "http://fb.example/",
                          "http://127.0.0.1:1/Image.ashx?id=17&height=70&width=70"));
        QCOMPARE(*bar->PostDataTwitter(), postData("TW head", "Headline", "Text", "http://tw.example/"));

        // The handlers are called directly; whether the skin's buttons reach them is not covered
        // here.
        bar->HandleFacebookClick();
        bar->HandleTwitterClick();
        QCOMPARE(handler.subContents.size(), 2);
        // The handler must receive the whole post data as XML, wrapped in the element that names
        // the network.
        QCOMPARE(handler.subContents[0].ToString(), QStringLiteral("<CommunFeat><Facebook>") +
                                                        bar->PostDataFacebook()->CreateXML().ToString() +
                                                        QStringLiteral("</Facebook></CommunFeat>"));
        QCOMPARE(
            handler.subContents[1].FirstChild("Twitter").FirstChild("PostData").FirstChild("Head").Text(),
            QStringLiteral("TW head"));

        bar->HandleEmailClick();
        // Mail does not go through the content handler; its address goes straight to the
        // platform's opener.
        QCOMPARE(opener->opened.size(), 1);
        QCOMPARE(opener->opened[0], bar->PostDataEmail()->ToMailtoUrl());
        QCOMPARE(QUrlQuery(opener->opened[0]).queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("Mail subject"));
    }

    // A device without a mail program: the guest is told, not left waiting for nothing.
    void emailWithoutMailProgramSaysSo()
    {
        ApplyFreshSettings(AllChannels);
        // Pop-ups need an item to appear in. Cleanup clears the manager again before the next
        // test.
        Tavlo::Core::PopUpManager::Instance().SetRoot(window->contentItem());
        ShareBarControl* bar = Show({"Headline", "Text", true, true, true});
        // Switched after the bar is built, so the button is offered as usual and the lack of a
        // mail program shows at the click.
        opener->hasHandler = false;
        bar->HandleEmailClick();
        // With no pop-up open or one of another type the cast gives null, which the next check
        // catches.
        auto* box = qobject_cast<Tavlo::Viewer::MessageBox*>(Tavlo::Core::PopUpManager::Instance().Top());
        QVERIFY(box);
        QCOMPARE(box->message(), BuiltInText(ShareBarControl::NO_MAIL_PROGRAM_KEY));
        QCOMPARE(box->buttons(), Tavlo::Viewer::MessageBox::BUTTON_OK);
    }

    void facebookWithoutIconPostsNoPicture()
    {
        Settings settings = AllChannels;
        // Removes the entry altogether. The image service's address stays, so that address alone
        // must not produce a picture.
        settings.removeIf([](const auto& kv) { return kv.first == "FacebookIcon"; });
        ApplyFreshSettings(settings);
        ShareBarControl* bar = Show({"", "", true, false, false});
        // Empty texts do not keep the post from being made; head and link still come from the
        // settings.
        QCOMPARE(*bar->PostDataFacebook(), postData("FB head", "", "", "http://fb.example/"));
    }

    void previewModeOnlyRaisesEvents()
    {
        ApplyFreshSettings(AllChannels);
        PlainApp app;
        // The spy is declared after the application and so is destroyed before the object it
        // listens to.
        QSignalSpy events(&app, &Tavlo::Core::SorviApplication::previewEvent);
        // Set before the bar is built, so it holds both during setup and at the clicks. Cleanup
        // switches it off again.
        GlobalSettings::ViewerRunsInPreviewMode = true;
        ShareBarControl* bar = Show({"h", "t", true, true, true});
        bar->HandleFacebookClick();
        bar->HandleTwitterClick();
        bar->HandleEmailClick();
        QVERIFY(handler.subContents.isEmpty());
        QVERIFY(opener->opened.isEmpty());
        QStringList types;
        // The first argument of each event is its type. Comparing the whole list also checks the
        // order and that each click raised one event.
        for (const auto& args : events)
            types << args.at(0).toString();
        QCOMPARE(types, (QStringList{"previewNoFacebookSupport", "previewNoTwitterSupport",
                                     "previewNoEmailSupport"}));
    }

    void elementBuiltBarShowsNothing()
    {
        ApplyFreshSettings(AllChannels);
        // Built by hand, because Show would set share content and this test needs a bar without
        // any.
        auto* bar = new ShareBarControl;
        bar->InitializeContentControl(Xml("<CommunFeat/>"), &handler);
        bar->setParentItem(window->contentItem());
        bar->setParent(window->contentItem());
        QVERIFY(QTest::qWaitFor([bar] { return bar->isCreationComplete(); }, 3000));
        QCOMPARE(bar->implicitHeight(), 0.0);
        // Even a direct click must do nothing when there is no post data, although the settings
        // allow mail.
        bar->HandleEmailClick();
        QVERIFY(opener->opened.isEmpty());
    }
};

QTEST_MAIN(SharingTest)
#include "tst_sharing.moc"
