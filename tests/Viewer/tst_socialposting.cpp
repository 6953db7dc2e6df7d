// Posting to the two networks against the local stand-ins (tests/support/social_fakes.py, which
// checks every OAuth 1.0a signature itself): sign in, post, what the network received, sign out,
// and every failure ending in its message box and the way back. The sign-in page is fetched here
// the way the web view would, and its redirect handed to the control as the web view does.
#include "SocialFakes.h"
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Controls/Share/FacebookControl.h"
#include "Viewer/Controls/Share/ShareBarControl.h"
#include "Viewer/Controls/Share/SocialEndpoints.h"
#include "Viewer/Controls/Share/TwitterControl.h"
#include "Viewer/ViewContainer.h"

#include "Util/Trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth1Signature>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::BL::AppSettingManager;

namespace {
// Runs the Facebook and Twitter posting controls through whole sign-in and post flows against
// local servers, with fake web views in place of a browser. A test shows a control, waits for its
// sign-in address, plays the user's part by fetching pages from the server, and hands back a
// redirect or a PIN. It then checks the message box, the return to the parent screen and what the
// server recorded. Two tests start from a share bar inside a real container instead. The servers
// run for the whole suite, so their failure switches, the addresses and the settings are put back
// around every test.
const QString Success = QStringLiteral("Posted!");
const QString Fail = QStringLiteral("Not posted.");
// The content id of the screen the controls were opened from; going back means that the handler is
// asked to select this id.
constexpr double Parent = 10;

// Every line written to the trace or to Qt's log while it lives, with Qt's OAuth debug output asked
// for, as a developer hunting a fault would.
struct LogCapture
{
    // Static because Qt's message handler is a plain function pointer and its lambda can capture
    // nothing. All instances share the list, so one may live at a time.
    inline static QStringList lines;
    // Qt allows a single message handler, so the earlier one is kept and put back at the end.
    QtMessageHandler previous;
    LogCapture()
    {
        // The list outlives each instance, so lines from an earlier capture have to go first.
        lines.clear();
        // Debug output is where tokens would most likely appear, so it is switched on; otherwise a
        // search for them would prove little.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.networkauth*=true\ntavlo.trace.debug=true"));
        Tavlo::Util::Trace::SetSink([](const QString& line) { lines << line; });
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { lines << m; });
    }
    // Runs on every way out of a test, including the early return of a failed check, so later
    // tests do not log into this list.
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        Tavlo::Util::Trace::SetSink({});
        QLoggingCategory::setFilterRules(QString());
    }
    // A plain substring search, so a value is also found in the middle of an address or header.
    static bool Mentions(const QString& text)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
};

// Builds the element a share bar would hand on: the network's name around a copy of the post data.
// The texts hold plus, ampersand, a line break, umlauts and an emoji, so an encoding mistake in
// the request or its signature shows up on the server.
XmlElement postingElement(const char* name)
{
    CommunFeatPostData data;
    data.Head = QStringLiteral("Hotel: 1+1 & more");
    data.Title = QString::fromUtf8("Grüß Gott 😀");
    data.Description = QStringLiteral("Line one\nLine two");
    data.Link = QStringLiteral("http://127.0.0.1:1/page?a=1&b=2");
    data.Picture = QStringLiteral("http://127.0.0.1:1/Image.ashx?id=17&height=70&width=70");
    XmlElement element = XmlElement::Create(name);
    element.AppendCopy(data.CreateXML());
    return element;
}
} // namespace

class SocialPostingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Owns the shown controls through its content item and is the root for the message boxes.
    std::unique_ptr<QQuickWindow> window;
    SocialFakes fakes;
    // Base addresses of the two servers, known once they have started.
    QUrl oauth2, oauth1;
    RecordingHandler handler;
    // Kept beside the services' reference, so a test can reach the view a control has just created
    // and play its events.
    std::shared_ptr<Tavlo::Core::Platform::FakeWebViewFactory> views;

    QNetworkReply* Fetch(const QUrl& url) { return fakes.Fetch(url); }
    QByteArray Body(const QUrl& url) { return fakes.Fetch(url)->readAll(); }
    QJsonObject Recorded(const QUrl& base) { return fakes.Recorded(base); }
    // A failed QVERIFY leaves this function alone. The test is marked as failed but goes on.
    void Control(const QUrl& base, const QString& query) { QVERIFY(fakes.Control(base, query)); }

    // Sets the parent id before initializing, because a control may finish while it is being shown
    // and must already know where to go back to. It returns once the skin is loaded; the sign-in
    // address may come later and has to be waited for.
    template <typename T> T* Show(const XmlElement& element)
    {
        auto* control = new T;
        control->SetParentContentId(Parent);
        control->InitializeContentControl(element, &handler);
        control->setSize({480, 700});
        control->setParentItem(window->contentItem());
        control->setParent(window->contentItem());
        // Ends the run, since the check macros cannot be used in a function that returns a value.
        if (!QTest::qWaitFor([control] { return control->isCreationComplete(); }, 3000)) qFatal("no skin");
        return control;
    }
    // Returns an empty string when the top pop-up is missing or is not a message box, so the same
    // call also proves that no message is shown.
    static QString ShownMessage()
    {
        auto* box = qobject_cast<MessageBox*>(Tavlo::Core::PopUpManager::Instance().Top());
        return box ? box->message() : QString();
    }
    // The container in the window with the shared screen 10 (its text shared where the attribute
    // asks); the screen's share bar once its skin is there, else nullptr.
    ShareBarControl* ShowSharedScreen(ViewContainer& container, const char* shareAttribute)
    {
        qml->UseSkin(QStringLiteral("ViewContainerSkin"), "import QtQuick\nItem {\n"
                                                          "  Item { objectName: 'groupBackgroundImage' }\n"
                                                          "  Item { objectName: 'groupContainer' }\n}\n");
        qml->UseEmptySkin(QStringLiteral("TitleBarControlSkin"));
        container.setSize({480, 700});
        container.setParentItem(window->contentItem());
        if (!QTest::qWaitFor([&] { return container.isCreationComplete(); }, 3000)) return nullptr;
        // The attribute name is put in by the caller, so the same screen can offer either network.
        // The id 10 is the one the posting screen must return to.
        const QByteArray content = "<Content contentId='10' parentId='1' title='Welcome' " +
                                   QByteArray(shareAttribute) +
                                   "='TRUE'><Text header='Since 1928'>Four generations</Text></Content>";
        container.ShowContent(Xml(content.constData()));
        ContentView* shared = container.CurrentView();
        // The share bar is expected as the last control of the screen. A missing view or a control
        // of another type gives null, which the caller checks.
        auto* bar = shared ? qobject_cast<ShareBarControl*>(shared->ContentControls().last()) : nullptr;
        if (!bar || !QTest::qWaitFor([bar] { return bar->isCreationComplete(); }, 3000)) return nullptr;
        return bar;
    }
    // Compares the whole list, so both a missing return and a second one fail.
    bool WentBack()
    {
        return QTest::qWaitFor([this] { return handler.selected == QList<double>{Parent}; }, 3000);
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
        // Needed before the first control finishes, as its message box is shown in this item.
        Tavlo::Core::PopUpManager::Instance().SetRoot(window->contentItem());
        views = std::make_shared<Tavlo::Core::Platform::FakeWebViewFactory>();
        Tavlo::Core::Platform::Services::Instance().SetWebViews(views);

        // A failure here makes Qt Test skip all the test functions, since none of them can work
        // without the servers.
        QVERIFY(fakes.Start());
        oauth2 = fakes.OAuth2();
        oauth1 = fakes.OAuth1();

        // Both networks get the same two texts, so tests can compare the message without asking
        // which control was shown.
        auto strings = std::make_shared<Tavlo::ServiceAccess::StringTableResponse>();
        for (const char* key : {"Label_Facebook_PostSuccess", "Label_Twitter_PostSuccess"})
            strings->AddString(QString::fromLatin1(key), Success);
        for (const char* key : {"Label_Facebook_PostFail", "Label_Twitter_PostFail"})
            strings->AddString(QString::fromLatin1(key), Fail);
        Tavlo::BL::AppStringTableManager::Instance().HandleResponse(strings);
    }
    // Runs before each test and data row. Some rows unset an address, change one or spoil a
    // setting, and the next row must find them whole again.
    void init()
    {
        fakes.UseForSharing();
        ApplyFreshSettings({{"FacebookAppID", SocialFakes::ClientId},
                            {"TwitterAppName", "Glimmerhorn"},
                            {"TwitterConsumerKey", SocialFakes::ConsumerKey},
                            {"TwitterConsumerSecret", SocialFakes::ConsumerSecret}});
    }
    // The message boxes and controls go before the handler is reset, since the controls hold its
    // address. The server switches are set to 0 last, so a refusal asked for by one row does not
    // reach the next.
    void cleanup()
    {
        Tavlo::Core::PopUpManager::Instance().Clear();
        qDeleteAll(window->contentItem()->childItems());
        handler = RecordingHandler();
        Control(oauth2, "token=0&feed=0");
        Control(oauth1, "request_token=0&access_token=0&update=0");
    }
    void cleanupTestCase()
    {
        AppSettingManager::Reset();
        Tavlo::BL::AppStringTableManager::ResetForTest();
        Tavlo::Core::Platform::Services::Instance().Reset();
    }

    void signatures_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("consumerSecret");
        QTest::addColumn<QString>("tokenSecret");
        QTest::addColumn<QByteArray>("signature");
        // Nonce and time are normally fresh for each request. Here they are fixed, because the
        // signature depends on them and could not be compared otherwise.
        const auto oauth = [](const char* key, const char* token, const char* nonce, const char* time) {
            return QVariantMap{
                {"oauth_consumer_key", key}, {"oauth_token", token}, {"oauth_signature_method", "HMAC-SHA1"},
                {"oauth_timestamp", time},   {"oauth_nonce", nonce}, {"oauth_version", "1.0"}};
        };
        QVariantMap photos = oauth("dpf43f3p2l4k3l03", "nnpp935s01sl7vtp", "kllo9940pd9333jh", "1191242096");
        photos.insert("file", "vacation.jpg");
        photos.insert("size", "original");
        QTest::newRow("photos, GET") << "GET" << QUrl("http://photos.example.net/photos") << photos
                                     << "kd94hf93k423kf44"
                                     << "pfkkdhi9sl3r4s00" << QByteArray("tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
        // The published example of the RFC, without oauth_version.
        QVariantMap rfc = oauth("dpf43f3p2l4k3l03", "nnpp935s01sl7vtp", "chapoH", "137131202");
        // The version is optional and is signed when present, so leaving it out must change the
        // signature.
        rfc.remove("oauth_version");
        rfc.insert("file", "vacation.jpg");
        rfc.insert("size", "original");
        QTest::newRow("RFC 5849, GET")
            << "GET" << QUrl("http://photos.example.net/photos") << rfc << "kd94hf93k423kf44"
            << "pfkkdhi9sl3r4s00" << QByteArray("MdpQcU8iPSUjWoN/UDMsK2sui9I=");
        // No token secret yet (the request-token step): the key ends in "&". Reserved characters in
        // values; the value comes from an independent HMAC-SHA1 over the RFC's normalisation.
        QVariantMap post = oauth("ck", "", "n1", "1700000000");
        // Removed and not left empty, because an empty parameter would still be signed.
        post.remove("oauth_token");
        post.insert("status", QString::fromUtf8("1+1 & ü 😀"));
        // The consumer secret is percent-encoded before it becomes part of the key, so its own
        // ampersand cannot be taken for the separator: "cs&=+" with no token secret gives the key
        // "cs%26%3D%2B&".
        QTest::newRow("no token secret, POST")
            << "POST" << QUrl("http://127.0.0.1:8080/1/statuses/update.xml") << post << "cs&=+"
            << "" << QByteArray("3NUDFPjlUIj1z5/vqFYxI1KW9Gw=");
    }
    void signatures()
    {
        QFETCH(QString, method);
        QFETCH(QUrl, url);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, consumerSecret);
        QFETCH(QString, tokenSecret);
        // Tests Qt's signature class directly, without a control or server, so a failure here
        // points to the signing and not to the flow.
        QOAuth1Signature signature(url, consumerSecret, tokenSecret,
                                   method == "GET" ? QOAuth1Signature::HttpRequestMethod::Get
                                                   : QOAuth1Signature::HttpRequestMethod::Post,
                                   QMultiMap<QString, QVariant>(parameters));
        // The digest is raw bytes, while OAuth sends it as Base64, the form the rows hold.
        QTEST(signature.hmacSha1().toBase64(), "signature");
    }

    void endpointsAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // The rule the rows spell out: https with no user info, or plain http to the literal
        // loopback address.
        QTest::newRow("https") << "https://graph.example/v1" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http elsewhere") << "http://graph.example/v1" << false;
        QTest::newRow("http to localhost by name") << "http://localhost:8080/" << false;
        QTest::newRow("user info") << "https://user:pw@graph.example/" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false;
        // Parses as a relative address with neither scheme nor host.
        QTest::newRow("not an address") << "graph" << false;
    }
    void endpointsAreChecked()
    {
        QFETCH(QString, address);
        QTEST(SocialEndpoints::IsAllowed(QUrl(address)), "allowed");
    }

    void facebookPostsAndSignsOut()
    {
        auto* control = Show<FacebookControl>(postingElement("Facebook"));
        QSignalSpy finished(control, &SocialPostingControl::finished);
        // The loading state lasts until the sign-in address is known, which is why that address is
        // waited for next.
        QCOMPARE(control->skinState(), FacebookControl::STATE_LOADING);
        QVERIFY(QTest::qWaitFor([control] { return !control->signInURL().isEmpty(); }, 5000));
        const QUrl signIn = control->signInURL();
        // The permission to post has to be asked for at sign-in, as the token granted there is
        // what the post uses.
        QCOMPARE(QUrlQuery(signIn).queryItemValue("scope"), QStringLiteral("publish_stream"));

        // The page, then its sign-in button, which redirects to the app's redirect address.
        QNetworkReply* page = Fetch(signIn);
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->readAll().contains("id='signin'"));
        // The approve step gets the same query as the page, so the state and the redirect address
        // travel with it. Taking the query fully encoded keeps its escapes from being decoded on
        // the way.
        QUrl approve = SocialFakes::At(oauth2, "/dialog/approve");
        approve.setQuery(signIn.query(QUrl::FullyEncoded));
        // The reply is the redirect itself, not the page it leads to; its target is what a web
        // view would try to load next.
        const QUrl redirect = Fetch(approve)->header(QNetworkRequest::LocationHeader).toUrl();
        // The view shows the page; the redirect it then starts to load is taken from it.
        QPointer<Tavlo::Core::Platform::FakeWebView> view = views->Last();
        QVERIFY(view);
        QCOMPARE(view->loads, QList<QUrl>{signIn});
        // The view also reports the sign-in page itself, so the control has to tell that address
        // from its redirect.
        view->Start(signIn);
        QCOMPARE(control->signInURL(), signIn); // the page itself stays in the view
        view->Start(redirect);
        // Cleared as soon as the redirect is taken, before the token and the post have gone
        // through.
        QVERIFY(control->signInURL().isEmpty());
        QTRY_VERIFY(!view); // released

        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(ShownMessage(), Success);
        QVERIFY(WentBack());
        // Once the post is made the token is dropped, so the next guest at the device does not
        // post under this account.
        QVERIFY(!control->IsSignedIn());

        const QJsonArray feed = Recorded(oauth2).value("feed").toArray();
        // An absolute count, which holds as long as no earlier post is in the server's record.
        QCOMPARE(feed.size(), 1);
        const QJsonObject fields = feed[0].toObject().value("fields").toObject();
        const CommunFeatPostData& data = control->PostData();
        // Each field of the post data has its own name on the network; head becomes the message
        // and title the name.
        QCOMPARE(fields.value("message").toString(), data.Head);
        QCOMPARE(fields.value("name").toString(), data.Title);
        QCOMPARE(fields.value("description").toString(), data.Description);
        QCOMPARE(fields.value("link").toString(), data.Link);
        QCOMPARE(fields.value("picture").toString(), data.Picture);
        QCOMPARE(feed[0].toObject().value("path").toString(), QStringLiteral("/me/feed"));

        // Sharing again asks for the sign-in again.
        auto* again = Show<FacebookControl>(postingElement("Facebook"));
        QVERIFY(QTest::qWaitFor([again] { return !again->signInURL().isEmpty(); }, 5000));
        // The addresses can differ in the state alone, so a reused one would make them equal.
        QVERIFY(again->signInURL() != signIn); // a fresh state
    }

    void facebookFailures_data()
    {
        // Each word names the step that fails, and the test body sets up the failure accordingly.
        QTest::addColumn<QString>("failure");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("token refused") << "token";
        QTest::newRow("post refused") << "feed";
        QTest::newRow("foreign state") << "state";
        QTest::newRow("page does not load") << "page";
        QTest::newRow("not configured") << "unset";
        QTest::newRow("http address elsewhere") << "elsewhere";
    }
    void facebookFailures()
    {
        QFETCH(QString, failure);
        // Addresses and server switches are changed before the control is shown, since it may end
        // during that call.
        if (failure == "unset") qunsetenv("TAVLO_FACEBOOK_TOKEN_URL");
        if (failure == "elsewhere") qputenv("TAVLO_FACEBOOK_GRAPH_URL", "http://graph.example/me");
        if (failure == "token") Control(oauth2, "token=400");
        if (failure == "feed") Control(oauth2, "feed=500");
        // The server's record grows over the rows, so the check at the end compares with this
        // count.
        const qsizetype tokensBefore = Recorded(oauth2).value("token").toArray().size();
        auto* control = Show<FacebookControl>(postingElement("Facebook"));
        QSignalSpy finished(control, &SocialPostingControl::finished);
        // With a missing or refused address no sign-in page ever appears, and waiting for one
        // would fail the row.
        if (failure != "unset" && failure != "elsewhere") {
            QVERIFY(QTest::qWaitFor([control] { return !control->signInURL().isEmpty(); }, 5000));
            const QUrl signIn = control->signInURL();
            if (failure == "page") {
                views->Last()->Fail();
            } else {
                // Cancel and approve both answer with a redirect to the app. Only the approve one
                // brings a code that could be exchanged for a token.
                QUrl step =
                    SocialFakes::At(oauth2, failure == "cancel" ? "/dialog/cancel" : "/dialog/approve");
                QUrlQuery query(signIn);
                if (failure == "state") {
                    // The server passes back the state it is given, so the redirect arrives with
                    // "forged" in place of the value the control sent. The control must refuse it
                    // although the rest is valid.
                    query.removeAllQueryItems("state");
                    query.addQueryItem("state", "forged");
                }
                step.setQuery(query);
                views->Last()->Start(Fetch(step)->header(QNetworkRequest::LocationHeader).toUrl());
            }
        }
        // Unconfigured addresses end the screen while it is shown, before a spy could listen.
        QVERIFY(QTest::qWaitFor([control] { return control->IsFinished(); }, 5000));
        // An empty spy means that the control finished before the spy was attached; if a signal
        // was caught, it must report failure.
        QVERIFY(finished.isEmpty() || !finished.first().at(0).toBool());
        QCOMPARE(ShownMessage(), Fail);
        QVERIFY(WentBack());
        QVERIFY(!control->IsSignedIn());
        // Both cases have to stop at the redirect, before the token address is asked.
        if (failure == "state" || failure == "cancel")
            QCOMPARE(Recorded(oauth2).value("token").toArray().size(), tokensBefore); // no code was exchanged
    }

    void goesStraightBack_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("settingsApplied");
        // The first two rows have nothing to post, the last two have no settings to sign in with.
        // None of them is an error to tell the guest about.
        QTest::newRow("Facebook without post data") << "<Facebook/>" << true;
        QTest::newRow("Twitter without post data") << "<Twitter><Other/></Twitter>" << true;
        QTest::newRow("Facebook before the settings") << "Facebook" << false;
        QTest::newRow("Twitter before the settings") << "Twitter" << false;
    }
    void goesStraightBack()
    {
        QFETCH(QString, element);
        QFETCH(bool, settingsApplied);
        // Undoes the settings that init has just applied.
        if (!settingsApplied) AppSettingManager::Reset();
        const qsizetype viewsBefore = views->views.size();
        // A row holds either a whole element or a bare name; a name is turned into an element with
        // full post data, so the settings are all that is missing.
        const XmlElement xml =
            element.startsWith(u'<') ? XmlElement::Parse(element) : postingElement(qPrintable(element));
        // Both branches need a common type, so one of them is cast to the shared base class.
        SocialPostingControl* control = xml.Name() == u"Facebook"
                                            ? static_cast<SocialPostingControl*>(Show<FacebookControl>(xml))
                                            : Show<TwitterControl>(xml);
        QVERIFY(WentBack());
        // Gives a sign-in started by mistake time to show itself before its absence is checked.
        QTest::qWait(50);
        QVERIFY(control->signInURL().isEmpty()); // no sign-in was started
        QCOMPARE(views->views.size(), viewsBefore);
        QVERIFY(ShownMessage().isEmpty());
    }

    void twitterPinFlow()
    {
        // Created before the control, so the very first request is captured as well.
        LogCapture log;
        auto* control = Show<TwitterControl>(postingElement("Twitter"));
        QSignalSpy finished(control, &SocialPostingControl::finished);
        // The PIN field is shown at once, unlike Facebook's loading state, because the guest will
        // need it beside the page.
        QCOMPARE(control->skinState(), TwitterControl::STATE_CODE);
        QVERIFY(QTest::qWaitFor([control] { return !control->signInURL().isEmpty(); }, 5000));
        // The server issued this request token; the PIN page needs it to know which sign-in is
        // meant.
        const QString token = QUrlQuery(control->signInURL()).queryItemValue("oauth_token");
        QVERIFY(!token.isEmpty());
        // "oob" asks for a PIN in place of a redirect, so this flow has no address for the control
        // to catch.
        QCOMPARE(Recorded(oauth1)
                     .value("request_token")
                     .toArray()[0]
                     .toObject()
                     .value("oauth_callback")
                     .toString(),
                 QStringLiteral("oob"));

        QVERIFY(Body(control->signInURL()).contains("id='signin'"));
        // Stands for the guest pressing the sign-in button: the page that follows shows the PIN as
        // digits, and the expression picks them out.
        QUrl pinPage = SocialFakes::At(oauth1, "/oauth/authorize/pin");
        pinPage.setQuery(QStringLiteral("oauth_token=") + token);
        const QRegularExpressionMatch match =
            QRegularExpression("id='pin'>(\\d+)<").match(QString::fromUtf8(Body(pinPage)));
        QVERIFY(match.hasMatch());
        const QString pin = match.captured(1);

        // The sign-in page is in the view, which begins below the PIN area and hides under pop-ups.
        Tavlo::Core::Platform::FakeWebView* view = views->Last();
        QVERIFY(view);
        QCOMPARE(view->loads, QList<QUrl>{control->signInURL()});
        QQuickItem* pinArea = control->skinPart("vGroupMain");
        // The view's rectangle is given in scene coordinates, so the items are mapped there before
        // they are compared.
        const QRectF pinScene = pinArea->mapRectToScene(QRectF(0, 0, pinArea->width(), pinArea->height()));
        QVERIFY(view->viewport.top() >= pinScene.bottom());
        // The view has to reach down to the control's lower edge, leaving no gap below the page.
        QCOMPARE(view->viewport.bottom(),
                 control->mapRectToScene(QRectF(0, 0, control->width(), control->height())).bottom());
        QVERIFY(view->visible);
        auto* box = new MessageBox;
        // The box must hide the view while it is open, and closing it must bring the view back.
        box->Show("over the view", MessageBox::BUTTON_OK);
        QVERIFY(!view->visible);
        box->onOk();
        QVERIFY(view->visible);

        QQuickItem* input = control->skinPart("textInputCode");
        QQuickItem* button = control->skinPart("btnCode");
        QQuickItem* caption = control->skinPart("labelCaption");
        QVERIFY(input && button && caption);
        const QString normalCaption = caption->property("text").toString();
        // With nothing typed there is nothing to confirm, so the button is hidden.
        QVERIFY(!button->isVisible());

        // A wrong PIN: "Wrong PIN", the button stays; typing brings the normal caption back.
        input->setProperty("text", "1");
        // Called directly after the text is set, standing for the skin's change signal. One
        // character is enough to bring up the button.
        control->HandleTextInputCodeChange();
        QCOMPARE(control->skinState(), TwitterControl::STATE_CODE_BUTTON);
        QVERIFY(button->isVisible());
        control->HandleButtonCodeClick();
        // The check runs over the network. Until the answer arrives the button is disabled, so the
        // same PIN is not sent twice.
        QVERIFY(control->isConfirming());
        QVERIFY(!button->isEnabled());
        // A wrong PIN is not the end of the flow: the control stays open and the same sign-in can
        // be tried again.
        QVERIFY(QTest::qWaitFor(
            [control] { return control->skinState() == TwitterControl::STATE_CODE_ERROR; }, 5000));
        QCOMPARE(caption->property("text").toString(), QStringLiteral("Wrong PIN"));
        QVERIFY(button->isVisible() && button->isEnabled());
        control->HandleTextInputCodeChange();
        QCOMPARE(caption->property("text").toString(), normalCaption);

        // The right one, pasted with blanks; a second tap while it is checked does nothing.
        input->setProperty("text", QStringLiteral("  ") + pin + QStringLiteral(" "));
        // The blanks must be removed before the PIN is sent, or the server would refuse it as it
        // did the first.
        control->HandleButtonCodeClick();
        // Has to be ignored while the first tap is pending; the single access token counted below
        // shows that no second request got through.
        control->HandleButtonCodeClick();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(ShownMessage(), Success);
        QVERIFY(WentBack());
        QVERIFY(!control->IsSignedIn());
        QVERIFY(control->signInURL().isEmpty());

        const QJsonObject recorded = Recorded(oauth1);
        const QJsonArray statuses = recorded.value("status").toArray();
        QCOMPARE(statuses.size(), 1);
        // The server must have the tweet exactly as the post data words it, with umlauts and emoji
        // intact.
        QCOMPARE(statuses[0].toObject().value("status").toString(), control->PostData().toStringTwitter());
        // The only refusal was the wrong PIN: every signature was right.
        const QJsonArray refused = recorded.value("refused").toArray();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].toObject().value("reason").toString(), QStringLiteral("verifier"));
        // One exchange succeeded: the wrong PIN is recorded among the refusals, not here.
        QCOMPARE(recorded.value("access_token").toArray().size(), 1);

        // The flow was traced, but no secret, token or PIN with it.
        QVERIFY(LogCapture::Mentions(QStringLiteral("tweeted")));
        // Finding "tweeted" first shows that the capture works; with an empty log these checks
        // would pass without meaning anything.
        for (const QString& secret :
             {SocialFakes::ConsumerSecret, token, pin, QStringLiteral("oauth_token_secret")})
            QVERIFY2(!LogCapture::Mentions(secret), qPrintable(secret));
    }

    void twitterFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("refusal"); // what the network recorded
        // A failure with an equals sign is sent to the server as its switch. The other words are
        // handled in the test body.
        QTest::newRow("request token refused") << "request_token=500"
                                               << "";
        QTest::newRow("wrong consumer secret") << "secret"
                                               << "signature";
        QTest::newRow("tweet refused") << "update=403"
                                       << "";
        QTest::newRow("page does not load") << "page"
                                            << "";
        QTest::newRow("not configured") << "unset"
                                        << "";
    }
    void twitterFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, refusal);
        if (failure.contains('=')) Control(oauth1, failure);
        if (failure == "unset") qunsetenv("TAVLO_TWITTER_API_URL");
        // The consumer key stays right, so the server knows the app and refuses the request for
        // its signature.
        if (failure == "secret")
            ApplyFreshSettings({{"TwitterAppName", "Glimmerhorn"},
                                {"TwitterConsumerKey", SocialFakes::ConsumerKey},
                                {"TwitterConsumerSecret", "not-the-secret"}});
        // Refusals from earlier tests may still be in the record, so one more than this is
        // expected, not one in total.
        const int refusedBefore = Recorded(oauth1).value("refused").toArray().size();
        auto* control = Show<TwitterControl>(postingElement("Twitter"));
        QSignalSpy finished(control, &SocialPostingControl::finished);
        // Just these two rows get as far as a sign-in page; the others end at or before the
        // request token.
        if (failure == "update=403" || failure == "page") {
            QVERIFY(QTest::qWaitFor([control] { return !control->signInURL().isEmpty(); }, 5000));
            if (failure == "page") {
                views->Last()->Fail();
            } else {
                QUrl pinPage = SocialFakes::At(oauth1, "/oauth/authorize/pin");
                // The sign-in address carries the request token in its query, which is all the PIN
                // page needs.
                pinPage.setQuery(QUrlQuery(control->signInURL()));
                const QString pin = QRegularExpression("id='pin'>(\\d+)<")
                                        .match(QString::fromUtf8(Body(pinPage)))
                                        .captured(1);
                control->skinPart("textInputCode")->setProperty("text", pin);
                // The PIN is right here, so sign-in succeeds and the refusal comes at the last
                // step, the tweet itself.
                control->HandleButtonCodeClick();
            }
        }
        // Unconfigured addresses end the screen while it is shown, before a spy could listen.
        QVERIFY(QTest::qWaitFor([control] { return control->IsFinished(); }, 5000));
        QVERIFY(finished.isEmpty() || !finished.first().at(0).toBool());
        QCOMPARE(ShownMessage(), Fail);
        QVERIFY(WentBack());
        QVERIFY(!control->IsSignedIn());
        const QJsonArray refused = Recorded(oauth1).value("refused").toArray();
        // Rows with an empty refusal say nothing about the server's list and skip this check.
        if (!refusal.isEmpty()) {
            QCOMPARE(refused.size(), refusedBefore + 1);
            QCOMPARE(refused.last().toObject().value("reason").toString(), refusal);
        }
    }

    // The road from a shared screen: its bar, the posting screen under it, and back again.
    void shareBarOpensThePostingScreen()
    {
        // Applied over what init set, because the bar also needs the channel switched on, while a
        // posting control shown on its own does not.
        ApplyFreshSettings({{"ContentCacheTime", "300"},
                            {"IsTwitterEnabled", "true"},
                            {"TwitterTitle", "Hotel:"},
                            {"TwitterAppName", "Glimmerhorn"},
                            {"TwitterConsumerKey", SocialFakes::ConsumerKey},
                            {"TwitterConsumerSecret", SocialFakes::ConsumerSecret}});
        // On the stack and with no owner but this scope. It leaves the window when the test
        // returns, before cleanup deletes the remaining items.
        ViewContainer container;
        ShareBarControl* bar = ShowSharedScreen(container, "showTwitter");
        QVERIFY(bar);
        ContentView* shared = container.CurrentView();
        QVERIFY(bar->isTwitterEnabled());

        bar->HandleTwitterClick();
        ContentView* posting = container.CurrentView();
        QVERIFY(posting != shared);
        // The posting screen learns its way back from the container: 10 is the id of the shared
        // screen.
        QCOMPARE(posting->ParentContentId(), 10.0);
        // value(0) gives null for an empty list where an index would fail; the next line checks
        // for it.
        auto* twitter = qobject_cast<TwitterControl*>(posting->ContentControls().value(0));
        QVERIFY(twitter);
        QCOMPARE(twitter->PostData(), *bar->PostDataTwitter());
        // The head comes from the settings and the title from the header of the screen's text. No
        // website is set, so there is no link between them, and the body text is left out.
        QCOMPARE(twitter->PostData().toStringTwitter(), QStringLiteral("Hotel: Since 1928"));
        QVERIFY(QTest::qWaitFor([twitter] { return !twitter->signInURL().isEmpty(); }, 5000));

        // Back before signing in: the sign-in goes with the screen and nothing is shown.
        QPointer<TwitterControl> left = twitter;
        QVERIFY(container.BackKeyPressed());
        QCOMPARE(container.CurrentView(), shared);
        QVERIFY(!left || left->signInURL().isEmpty());
        QVERIFY(!left || !left->IsSignedIn());
        // Leaving on purpose is neither success nor failure, so no message box may appear.
        QVERIFY(ShownMessage().isEmpty());
    }

    // Sharing twice from one screen: each tap opens a posting screen of its own, so the second
    // post signs in and reaches the network like the first.
    void twoPostsInARowFromOneScreen()
    {
        ApplyFreshSettings({{"ContentCacheTime", "300"},
                            {"IsFacebookEnabled", "true"},
                            {"FacebookTitle", "Hotel:"},
                            {"FacebookAppID", SocialFakes::ClientId}});
        ViewContainer container;
        ShareBarControl* bar = ShowSharedScreen(container, "showFacebook");
        QVERIFY(bar);
        ContentView* shared = container.CurrentView();
        QVERIFY(bar->isFacebookEnabled());

        // Earlier tests have posted to the same server, so each pass is measured from here.
        const qsizetype before = Recorded(oauth2).value("feed").toArray().size();
        for (int post = 1; post <= 2; ++post) {
            // The container must open a new posting screen on the second pass too. A reused one
            // would have finished already and would not sign in again.
            bar->HandleFacebookClick();
            ContentView* posting = container.CurrentView();
            QVERIFY(posting != shared);
            auto* facebook = qobject_cast<FacebookControl*>(posting->ContentControls().value(0));
            QVERIFY(facebook);
            QVERIFY(QTest::qWaitFor([facebook] { return !facebook->signInURL().isEmpty(); }, 5000));
            const QUrl signIn = facebook->signInURL();
            QUrl approve = SocialFakes::At(oauth2, "/dialog/approve");
            approve.setQuery(signIn.query(QUrl::FullyEncoded));
            const QUrl redirect = Fetch(approve)->header(QNetworkRequest::LocationHeader).toUrl();
            // Fetched anew in each pass, because each posting screen has a web view of its own.
            QPointer<Tavlo::Core::Platform::FakeWebView> view = views->Last();
            QVERIFY(view);
            view->Start(redirect);
            // Nothing is pressed here: the finished post itself must bring the container back to
            // the shared screen.
            QVERIFY(QTest::qWaitFor([&] { return container.CurrentView() == shared; }, 5000));
            QCOMPARE(ShownMessage(), Success);
            // Closes the box of this pass, so the message found in the second pass cannot be left
            // over from the first.
            Tavlo::Core::PopUpManager::Instance().Clear();
            // One more post after the first pass and two after the second, so neither a lost nor a
            // doubled post goes unnoticed.
            QCOMPARE(Recorded(oauth2).value("feed").toArray().size(), before + post);
        }
    }

    void twitterLeftBeforeSigningIn()
    {
        auto* control = Show<TwitterControl>(postingElement("Twitter"));
        QSignalSpy finished(control, &SocialPostingControl::finished);
        QVERIFY(QTest::qWaitFor([control] { return !control->signInURL().isEmpty(); }, 5000));
        // Unloading must drop the sign-in at once, which the next line checks without waiting.
        control->UnloadControl();
        QVERIFY(control->signInURL().isEmpty());
        // A tap that arrives after unloading must not start a request or report a result.
        control->HandleButtonCodeClick();
        // Gives a late network answer the chance to arrive, so the checks below also cover results
        // that come after the control was left.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(ShownMessage().isEmpty());
        // The guest has already left, so the control must not ask for the parent screen a second
        // time.
        QVERIFY(handler.selected.isEmpty());
    }
};

QTEST_MAIN(SocialPostingTest)
#include "tst_socialposting.moc"
