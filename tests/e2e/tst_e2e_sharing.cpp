// The viewer against the real service with the demo client and the stand-ins of the two networks,
// in the real web engine: the welcome screen's share bar, a tweet with the PIN sign-in, a post
// with the Graph sign-in, and a mail; each ends in its message box over the screen that shared.
// With TAVLO_SHARING_PICTURES=DIR the steps are also written there as pictures.
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"
#include "App/WebViewSetup.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/QtNativeWebView.h"
#include "Core/PopUpManager.h"
#include "SignInPage.h"
#include "SocialFakes.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Controls/Share/FacebookControl.h"
#include "Viewer/Controls/Share/ShareBarControl.h"
#include "Viewer/Controls/Share/TwitterControl.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Tavlo;

// The viewer runs inside the test process, so the steps call its controls directly, while the
// service is a child process. QTest runs the slots in the order they are declared, and they share
// one viewer: tweet and post each return to the welcome screen and close their message box, and
// the next step starts from there.
class TestE2ESharing : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QProcess _Service;
    QString _Wsdl;
    SocialFakes _Fakes;
    // Built only once the service's address is known, and reset before the service is stopped.
    std::unique_ptr<App::ViewerRunner> _Runner;

    Viewer::ViewContainer* Container() const { return _Runner->App()->Viewer(); }
    // Finds a control of the current view by its position: 0 is the first, and a negative index
    // counts as the last, so with three controls -1 looks up index 2. No current view, or a
    // control of another type, gives null.
    template <typename T> T* Control(int index = 0) const
    {
        Viewer::ContentView* view = Container()->CurrentView();
        return view ? qobject_cast<T*>(view->ContentControls().value(
                          index < 0 ? view->ContentControls().size() - 1 : index))
                    : nullptr;
    }
    // Without the variable this returns before the wait, so a plain run loses no time. The
    // directory has to exist, as save does not create one.
    void Picture(const char* name)
    {
        const QString dir = qEnvironmentVariable("TAVLO_SHARING_PICTURES");
        if (dir.isEmpty()) return;
        QTest::qWait(700); // the web engine draws a loaded page a few frames later
        _Runner->Window()->grabWindow().save(dir + u'/' + QString::fromLatin1(name) + ".png");
    }
    // Null while the topmost pop-up is no message box, which lets callers poll it.
    static Viewer::MessageBox* Message()
    {
        return qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top());
    }
    // Waits for the last control too, not just for content 10, because the steps then dereference
    // the share bar at index -1.
    void BackOnWelcome()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Container()->CurrentView() &&
                                     Container()->CurrentView()->ContentId() == 10 &&
                                     Control<Viewer::ShareBarControl>(-1),
                                 20000);
    }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, away from the user's own files; it has
        // to come before the viewer starts.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(_Dir.isValid());
        const QString db = _Dir.filePath(QStringLiteral("demo.db"));
        QProcess import;
        import.start(QStringLiteral(TAVLO_SERVICE_BIN),
                     {"import", QStringLiteral(TAVLO_DEMO_DIR), "--db", db});
        QVERIFY(import.waitForFinished(60000) && import.exitCode() == 0);
        // Port 0 lets the system pick a free port, so the address has to be read from the
        // service's output.
        _Service.start(QStringLiteral(TAVLO_SERVICE_BIN), {"serve", "--listen", "127.0.0.1:0", "--db", db});
        QVERIFY(_Service.waitForStarted(10000));
        static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
        QString out;
        // At most 100 waits of 100 ms, about 10 s. The output is collected across reads because
        // the line may arrive in pieces.
        for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
            _Service.waitForReadyRead(100);
            out += QString::fromUtf8(_Service.readAllStandardOutput());
        }
        QVERIFY(line.match(out).hasMatch());
        _Wsdl = line.match(out).captured(1) + QStringLiteral("/Service.asmx?WSDL");
        // The demo's app id and consumer keys are the stand-ins' own.
        QVERIFY(_Fakes.Start("glimmerhorn-demo", "glimmerhorn-demo-key", "glimmerhorn-demo-secret"));
        _Fakes.UseForSharing();

        App::ViewerRunOptions options;
        options.wsdl = _Wsdl;
        _Runner = std::make_unique<App::ViewerRunner>(options);
        QString error;
        QVERIFY2(_Runner->Start(&error), qPrintable(error));
        // The spy is attached after Start has returned, so startupCompleted has to come later,
        // from the event loop that wait runs.
        QSignalSpy completed(_Runner->App(), &App::ViewerAppBase::startupCompleted);
        QVERIFY(completed.wait(30000));
        // Opened links are recorded here and do not reach the desktop.
        Core::Platform::Services::Instance().SetUrlOpener(std::make_shared<Core::Platform::FakeUrlOpener>());
        Container()->ContentSelected(10);
        BackOnWelcome();
        Picture("1-welcome");
    }
    void cleanupTestCase()
    {
        _Runner.reset();
        _Service.terminate();
        if (!_Service.waitForFinished(5000)) _Service.kill();
    }

    void tweet()
    {
        Control<Viewer::ShareBarControl>(-1)->HandleTwitterClick();
        // Looked up right after the click with no wait: the sign-in control must already be the
        // first control of the current view.
        auto* twitter = Control<Viewer::TwitterControl>();
        QVERIFY(twitter);
        QQuickItem* page = SignInPage::At(twitter, QStringLiteral("/oauth/authorize"));
        QVERIFY(page);
        Picture("2-tweet-sign-in");
        page = SignInPage::SignIn(twitter, page, QStringLiteral("/oauth/authorize/pin"));
        QVERIFY(page);
        const QString pin = SignInPage::ReadPin(page); // what the guest reads off the page
        QVERIFY(!pin.isEmpty());
        twitter->skinPart(QStringLiteral("textInputCode"))->setProperty("text", pin);
        // Setting the property stands in for typing, so the change handler is called by hand
        // before the button's.
        twitter->HandleTextInputCodeChange();
        Picture("3-tweet-pin");
        twitter->HandleButtonCodeClick();
        QTRY_VERIFY_WITH_TIMEOUT(Message(), 20000);
        BackOnWelcome();
        Picture("4-tweet-sent");
        QCOMPARE(Message()->message(), QStringLiteral("Ihr Tweet wurde gesendet. Danke fürs Teilen!"));
        // The box has to be closed here: post runs its sign-in until a message box is on top, and
        // one left over would end it at once.
        Message()->onOk();
        const QJsonArray statuses = _Fakes.Recorded(_Fakes.OAuth1()).value("status").toArray();
        // Exactly one status also shows that the tweet was not sent twice.
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(statuses[0].toObject().value("status").toString(),
                 QStringLiteral(
                     "Hotel Glimmerhorn: http://www.example.org/glimmerhorn/ Seit 1928 in Familienhand"));
    }

    void post()
    {
        Control<Viewer::ShareBarControl>(-1)->HandleFacebookClick();
        auto* facebook = Control<Viewer::FacebookControl>();
        QVERIFY(facebook);
        QQuickItem* page = SignInPage::At(facebook, QStringLiteral("/dialog/oauth"));
        QVERIFY(page);
        Picture("5-post-sign-in");
        // This sign-in has no PIN to copy; the message box is the sign that the post is through.
        QVERIFY(SignInPage::RunUntil(page, SignInPage::PressSignIn, [] { return Message() != nullptr; }));
        BackOnWelcome();
        Picture("6-post-published");
        QCOMPARE(Message()->message(),
                 QStringLiteral("Ihr Beitrag wurde veröffentlicht. Danke fürs Teilen!"));
        Message()->onOk();
        const QJsonArray feed = _Fakes.Recorded(_Fakes.OAuth2()).value("feed").toArray();
        QCOMPARE(feed.size(), 1);
        const QJsonObject fields = feed[0].toObject().value("fields").toObject();
        QCOMPARE(fields.value("name").toString(), QStringLiteral("Seit 1928 in Familienhand"));
        QVERIFY(fields.value("picture").toString().contains(QStringLiteral("id=1002")));
    }

    void mail()
    {
        // A fresh opener, so the count of 1 below covers this click alone.
        auto opener = std::make_shared<Core::Platform::FakeUrlOpener>();
        Core::Platform::Services::Instance().SetUrlOpener(opener);
        Control<Viewer::ShareBarControl>(-1)->HandleEmailClick();
        QCOMPARE(opener->opened.size(), 1);
        // The values are compared fully decoded, so an encoded %0D%0A in the body reads as the
        // line break \r\n.
        const QUrlQuery query(opener->opened[0]);
        QCOMPARE(opener->opened[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("Hotel Glimmerhorn, Sonnwies"));
        QVERIFY(query.queryItemValue("body", QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("Seit 1928 in Familienhand\r\n\r\n")));
    }
};

// Written out in place of QTEST_MAIN because both preparations have to run before the
// QGuiApplication exists.
int main(int argc, char** argv)
{
    App::ViewerRunner::PrepareEnvironment();
    App::PrepareWebView();
    QGuiApplication app(argc, argv);
    TestE2ESharing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_sharing.moc"
