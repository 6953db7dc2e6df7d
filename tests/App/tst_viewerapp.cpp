// The application's life against a loopback service: identity, the start-up batch and its
// completion, the fault policy, retry, content requests, submissions, loading box and music.
#include "App/AppTexts.h"
#include "App/Device.h"
#include "App/ErrorStartupScreen.h"
#include "App/Main_Android.h"
#include "App/Main_IPhone.h"
#include "App/Splash/DefaultSplashScreen.h"
#include "AppTestSupport.h"
#include "Core/Platform/FakeGeoLocation.h"
#include "SoapTestServer.h"
#include "Util/BuiltInTexts.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/HintBox.h"
#include "Viewer/Component/LoadingBox.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/ViewContainer.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Tavlo;
using namespace AppTest;
using App::ErrorStartupScreen;
using App::Main_Android;
using Viewer::MessageBox;

namespace {
// RequestId 5 is the start content's place in the start-up batch: its requests are numbered 2 to 5
// and the credentials record carries no number.
const QString kStartContent = QStringLiteral(
    R"(<ContentViewResponse RequestId="5"><Content contentId="1" parentId="0" title="Start"/></ContentViewResponse>)");

// Builds a full start-up answer with language 3 and two German texts that later tests look for in
// the message boxes. Extra records go before the start content. The three texts are filled in by
// one arg() call, so a percent sign inside a setting is not taken for another placeholder.
QString startAnswer(const QString& settings = {}, const QString& extra = {})
{
    return QStringLiteral(R"(<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="3"/>)"
                          R"(<SettingsResponse RequestId="3">%1</SettingsResponse>)"
                          R"(<StringTableResponse RequestId="4" LoadedLanguageId="3">)"
                          R"(<S key="Error_RetryRequest" value="Noch einmal versuchen?"/>)"
                          R"(<S key="Error_OldVersion" value="Bitte aktualisieren."/></StringTableResponse>)"
                          R"(%2%3</Data>)")
        .arg(settings, extra, kStartContent);
}

// Numbering starts afresh in every batch, so a request sent alone after start-up has RequestId 2
// and its answer must name the same number.
QString contentAnswer(double id)
{
    return QStringLiteral(
               R"(<Data><ContentViewResponse RequestId="2"><Content contentId="%1" parentId="1" title="Page"/></ContentViewResponse></Data>)")
        .arg(id);
}

// Anchored at both ends and upper case only, so a lower-case identifier or one in braces does not
// match.
const QString kIdForm = QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

// The open message box on top of the pop-up layer, if any.
MessageBox* topMessageBox()
{
    // The cast gives null when something else, such as a loading box, is on top. Tests can
    // therefore wait on this function until the loading box has given way to a message.
    return qobject_cast<MessageBox*>(Core::PopUpManager::Instance().Top());
}

// Counts the presses that reach it.
class TapProbe : public QQuickItem
{
public:
    // A plain QQuickItem accepts no mouse buttons. Without this call the count would stay 0 even
    // with nothing in the way, and the modal test would prove nothing.
    explicit TapProbe(QQuickItem* parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        e->accept();
    }
};

// A part that does not exist counts as not visible. The component itself must not be null, so
// callers check it first.
bool visiblePart(Core::SkinnableComponent* c, const char* name)
{
    QQuickItem* part = c->skinPart(QString::fromLatin1(name));
    return part && part->isVisible();
}
} // namespace

class TestViewerApp : public QObject
{
    Q_OBJECT
    Fakes _Fakes;
    std::unique_ptr<TestSupport::SoapTestServer> _Service;

    // Replaces the queued answers; an empty one (and a call with nothing queued) is a service
    // failure, HTTP 500.
    void queueAnswers(const QStringList& list)
    {
        using Kind = TestSupport::SoapTestServer::Kind;
        // Leftovers go first, so an answer an earlier step did not use cannot be given to the next
        // request.
        _Service->ClearAnswers();
        for (const QString& a : list) {
            if (a.isEmpty())
                _Service->Enqueue({Kind::HttpError, {}, 0});
            else
                _Service->EnqueueResult(a.toUtf8());
        }
    }
    std::unique_ptr<QQuickWindow> _Window;
    // Guarded pointers, because a test or the application may delete these objects before
    // cleanup() does. They then read null, and deleting null does nothing.
    QPointer<App::ViewerAppBase> _App;
    QPointer<App::DefaultSplashScreen> _Splash;

    // The runtime's start: splash, application (sends the batch), then placed on the window.
    template <typename T = Main_Android> T* start()
    {
        // The splash comes first so that it is already the registered instance when the
        // application is constructed. Both raw pointers are also kept in members, which lets
        // cleanup() delete them when a check ends the test early.
        _Splash = new App::DefaultSplashScreen(_Window->contentItem());
        auto* app = new T;
        _App = app;
        Place(app, _Window.get());
        return app;
    }
    // Counts from init() onward, so the start-up batch is number 1 and the first content request
    // is number 2. The comparison is for equality: an unexpected extra batch makes it fail instead
    // of passing.
    void waitForBatches(int n) { QTRY_COMPARE_WITH_TIMEOUT(_Service->ReceivedBatches().size(), n, 10000); }

private slots:
    void init()
    {
        ResetWorld();
        _Fakes = Fakes();
        _Fakes.Install();
        _Service = std::make_unique<TestSupport::SoapTestServer>();
        // A request no test planned for gets a failure at once instead of leaving the application
        // waiting.
        _Service->SetDefaultAnswer({TestSupport::SoapTestServer::Kind::HttpError, {}, 0});
        QVERIFY(_Service->Port() != 0);
        // The address must be set before an application is built, because building it already
        // sends the start-up batch.
        Util::GlobalSettings::ServiceWSDL = _Service->WsdlUrl();
        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(480, 800);
        _Window->contentItem()->setSize({480, 800});
        _Window->show();
    }
    void cleanup()
    {
        // The application and splash go while their window, the service and the fakes still exist.
        // The pop-up manager lets go of its root before the window is destroyed.
        delete _App;
        delete _Splash;
        Core::PopUpManager::Instance().SetRoot(nullptr);
        _Window.reset();
        _Service.reset();
        // Objects released with deleteLater() are destroyed here, before the services they might
        // still use are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Services::Instance().Reset();
    }

    void deviceIdentifierIsMadeOnceAndKept()
    {
        // Supplies the identifier the first start will take. It is put into upper case without
        // braces, the form the stored value is checked against.
        _Fakes.ids->next = {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
        auto* app = start();
        // The store belongs to the fakes and outlives the application, so the same object is
        // examined again after the second start.
        auto store = _Fakes.store->Get(QStringLiteral("Sorvi-Tavlo"));
        const QString id = store->values.value(QStringLiteral("DeviceIdentifier")).toString();
        QVERIFY2(QRegularExpression(kIdForm).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(store->flushes, 1); // written to the device at once
        QCOMPARE(app->DeviceIdentifier(), id);
        waitForBatches(1);
        QVERIFY(_Service->ReceivedBatches()[0].contains(QStringLiteral("Identifier=\"%1\"").arg(id)));

        // A later start sends the same identifier and writes nothing.
        delete _App;
        delete _Splash;
        // The second start needs a fresh controller as a new process would have, while the fakes
        // stay, so only the stored identifier links the two runs.
        BL::Controller::ResetForTest();
        auto* again = start();
        QCOMPARE(again->DeviceIdentifier(), id);
        // Still one call and one flush: the second start read the stored value and neither made
        // nor wrote another.
        QCOMPARE(_Fakes.ids->calls, 1);
        QCOMPARE(store->flushes, 1);
    }

    // A stored identifier that reads as valid is never replaced; a store that cannot be written
    // keeps the new identifier for the run, with a trace line; one that cannot be read is left as
    // it is (it may hold the identifier still).
    void deviceIdentifierStore_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no entry
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<bool>("keepsStored");
        QTest::addColumn<int>("flushes");
        QTest::addColumn<QString>("trace");
        const QVariant valid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
        QTest::newRow("stored") << valid << false << false << true << 0 << QString();
        QTest::newRow("stored in lower case")
            << QVariant(QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd")) << false << false << true << 0
            << QString();
        QTest::newRow("stored, not an identifier")
            << QVariant(QStringLiteral("0A1B2C3D-0000-4000")) << false << false << false << 1 << QString();
        QTest::newRow("stored empty") << QVariant(QString()) << false << false << false << 1 << QString();
        QTest::newRow("cannot be written")
            << QVariant() << false << true << false << 0 << "cannot be written";
        QTest::newRow("cannot be read") << valid << true << false << true << 0 << "cannot be read";
    }
    void deviceIdentifierStore()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, unreadable);
        QFETCH(bool, unwritable);
        QFETCH(bool, keepsStored);
        QFETCH(int, flushes);
        QFETCH(QString, trace);
        auto store = _Fakes.store->Get(QStringLiteral("Sorvi-Tavlo"));
        if (stored.isValid()) store->values.insert(QStringLiteral("DeviceIdentifier"), stored);
        store->unreadable = unreadable;
        store->unwritable = unwritable;
        const QVariantMap before = store->values;
        const QString made = QStringLiteral("11111111-2222-4333-8444-555555555555");
        _Fakes.ids->next = {made};
        QStringList lines;
        Util::Trace::SetSink([&](const QString& line) { lines << line; });
        auto noSink = qScopeGuard([] { Util::Trace::SetSink({}); });

        auto* app = start();
        const QString sent = keepsStored && !unreadable ? stored.toString() : made;
        QCOMPARE(app->DeviceIdentifier(), sent);
        QCOMPARE(store->flushes, flushes);
        if (flushes > 0)
            QCOMPARE(store->values.value(QStringLiteral("DeviceIdentifier")).toString(), made);
        else
            QCOMPARE(store->values, before);
        QCOMPARE(lines.filter(QStringLiteral("Sorvi-Tavlo")).join(u'\n').contains(trace), true);
        QCOMPARE(lines.filter(QStringLiteral("Sorvi-Tavlo")).isEmpty(), trace.isEmpty());
        waitForBatches(1);
        QVERIFY(_Service->ReceivedBatches()[0].contains(QStringLiteral("Identifier=\"%1\"").arg(sent)));
    }

    void fontsAddedWaitCallsOnce()
    {
        // The start reads the embedded fonts beside this thread; whoever waits for them is called
        // once, on this thread, and once they are in, at once.
        start();
        int calls = 0;
        bool onThisThread = false;
        QObject context;
        App::ViewerApp::WhenFontsAdded(&context, [&] {
            ++calls;
            onThisThread = QThread::currentThread() == qApp->thread();
        });
        QTRY_COMPARE(calls, 1);
        QVERIFY(onThisThread);
        QVERIFY(App::ViewerApp::RegisterEmbeddedFonts());
        App::ViewerApp::WhenFontsAdded(&context, [&calls] { ++calls; });
        QCOMPARE(calls, 2);
        QTest::qWait(20);
        QCOMPARE(calls, 2);
    }

    void missingApplicationIdStopsBeforeSending()
    {
        // Leaves _AppId unset and calls Construct(), which has to throw before any request is put
        // on the list.
        struct NoIdApp : App::ViewerAppBase
        {
            NoIdApp() { Construct(); }
        };
        try {
            NoIdApp app;
            QFAIL("constructed");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("ApplicationId must be set by the executable project!"));
        }
        QCOMPARE(BL::Controller::Instance().RequestList().Count(), 0);
        // Absence can only be shown by giving a wrongly sent batch time to arrive, hence the fixed
        // wait.
        QTest::qWait(200);
        QVERIFY(_Service->ReceivedBatches().isEmpty());
    }

    void startupBatchAndCompletion()
    {
        // A fixed identifier makes the whole batch predictable, so it can be compared as one text.
        _Fakes.ids->next = {QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD")};
        queueAnswers({startAnswer()});
        auto* app = start();
        // Attached after start() and yet in time, because the service's answer is delivered only
        // when the event loop runs in the waits below.
        QSignalSpy completed(app, &App::ViewerAppBase::startupCompleted);
        waitForBatches(1);
        // Compares the exact text, including record order and attribute order. The credentials
        // come first, followed by the language, settings, string table and content requests
        // numbered 2 to 5.
        QCOMPARE(
            _Service->ReceivedBatches()[0],
            QStringLiteral(
                R"(<Data><DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux" )"
                R"(Version="1.2.4825 - 11.09.2012" Identifier="0A1B2C3D-0000-4000-8000-00000000ABCD"/>)"
                R"(<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-DE;en-US" RequestId="2"/>)"
                R"(<AppSettingsRequest AppId="245" RequestId="3"/><AppStringTableRequest AppId="245" RequestId="4"/>)"
                R"(<ContentViewRequest RequestId="5"/></Data>)"));
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY(!app->IsInitializing());
        QVERIFY(!App::DefaultSplashScreen::Instance());
        QVERIFY(app->Viewer());
        QTRY_VERIFY(app->Viewer()->CurrentView());
        // This is the language the answer selected, and the content request below must carry it.
        QCOMPARE(app->SelectedLanguageId(), 3.0);
        QVERIFY(!app->ErrorScreen());

        // A content request carries the chosen language; the loading box covers it until the answer.
        queueAnswers({contentAnswer(7)});
        app->Viewer()->ContentSelected(7);
        // The box is up as soon as the call returns, before the request has been answered.
        QVERIFY(app->CurrentLoadingBox());
        waitForBatches(2);
        QVERIFY(_Service->ReceivedBatches()[1].contains(
            QStringLiteral(R"(<ContentViewRequest ContentId="7" LanguageId="3" RequestId="2"/>)")));
        QTRY_VERIFY(!app->CurrentLoadingBox());
        QCOMPARE(Core::PopUpManager::Instance().Count(), 0);
    }

    // The start-up answer (or failure) comes before the application is on the stage: the splash
    // stays, and the outcome follows once the children exist, with the start content shown.
    void outcomeBeforeThePlacing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<int>("faultCount");
        QTest::newRow("start content") << startAnswer() << true << 0;
        QTest::newRow("start content and an error record")
            << startAnswer({}, QStringLiteral(R"(<ErrorResponse Code="Maintenance"/>)")) << true << 1;
        QTest::newRow("service failure") << QString() << false << 1;
    }
    void outcomeBeforeThePlacing()
    {
        QFETCH(QString, answer);
        QFETCH(bool, completes);
        QFETCH(int, faultCount);
        queueAnswers({answer});
        auto& controller = BL::Controller::Instance();
        QSignalSpy answered(&controller, &BL::Controller::transferComplete);
        QSignalSpy failed(&controller, &BL::Controller::transferFault);
        _Splash = new App::DefaultSplashScreen(_Window->contentItem());
        auto* app = new Main_Android;
        _App = app;
        QSignalSpy completed(app, &App::ViewerAppBase::startupCompleted);
        QSignalSpy faults(app, &App::ViewerAppBase::faultShown);
        QTRY_VERIFY_WITH_TIMEOUT(answered.count() + failed.count() > 0, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(completed.count(), 0);
        QCOMPARE(faults.count(), 0);
        QVERIFY(App::DefaultSplashScreen::Instance());

        bool contentAtCompletion = false;
        connect(app, &App::ViewerAppBase::startupCompleted, this,
                [&] { contentAtCompletion = app->Viewer() && app->Viewer()->CurrentView(); });
        Place(app, _Window.get());
        QCOMPARE(completed.count(), completes ? 1 : 0);
        QCOMPARE(faults.count(), faultCount);
        QVERIFY(!App::DefaultSplashScreen::Instance());
        if (completes) {
            QVERIFY(contentAtCompletion);
            QVERIFY(!app->IsInitializing());
            QVERIFY(!app->ErrorScreen());
        } else {
            QVERIFY(app->ErrorScreen());
            QCOMPARE(app->ErrorScreen()->skinState(), QStringLiteral("connectionFail"));
        }
    }

    void startupFaultShowsErrorScreenAndRetrySucceeds()
    {
        queueAnswers({QString()}); // HTTP 500: the service failed
        auto* app = start();
        QSignalSpy faults(app, &App::ViewerAppBase::faultShown);
        QTRY_COMPARE(faults.count(), 1);
        // The HTTP failure reaches the application as the code "ServiceError", which selects the
        // connection form of the error screen.
        QCOMPARE(faults[0][0].toString(), QStringLiteral("ServiceError"));
        QVERIFY(app->ErrorScreen());
        QCOMPARE(app->ErrorScreen()->skinState(), QStringLiteral("connectionFail"));
        QVERIFY(!App::DefaultSplashScreen::Instance()); // the splash gives way to the error screen
        // A failed start is not a finished one. The flag stays set so that a later success can
        // still complete the start-up.
        QVERIFY(app->IsInitializing());

        // Retry sends the same five records again; success removes the screen and starts the music.
        queueAnswers({startAnswer(QStringLiteral(
            R"(<S key="ImageServiceURL" value="http://127.0.0.1:9/media"/>)"
            R"(<S key="IsBackgroundMusicEnabled" value="true"/><S key="BackgroundSoundId" value="77"/>)"))});
        QSignalSpy completed(app, &App::ViewerAppBase::startupCompleted);
        app->ErrorScreen()->onRetryClick();
        // Retry opens a loading box while the error screen is still there, and both must be gone
        // after the success.
        QVERIFY(app->CurrentLoadingBox());
        waitForBatches(2);
        QCOMPARE(_Service->ReceivedBatches()[1], _Service->ReceivedBatches()[0]);
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY(!app->ErrorScreen());
        QVERIFY(!app->CurrentLoadingBox());
        QCOMPARE(_Fakes.sound->sounds.size(), 1);
        // The address is put together from the media address in the settings and the sound id,
        // with the original file asked for.
        QCOMPARE(_Fakes.sound->sounds[0]->url.toString(),
                 QStringLiteral("http://127.0.0.1:9/media?id=77&original=true"));
    }

    void oldVersionDuringStartupKeepsErrorScreen()
    {
        // A complete and otherwise good answer with one error record in it, so only that record
        // can be what holds the start-up back.
        queueAnswers({startAnswer({}, QStringLiteral(R"(<ErrorResponse Code="OldVersion"/>)"))});
        auto* app = start();
        QSignalSpy faults(app, &App::ViewerAppBase::faultShown);
        QTRY_COMPARE(faults.count(), 1);
        // The rest of the answer is handled behind the screen, but start-up never completes.
        QTRY_VERIFY(app->Viewer() && app->Viewer()->CurrentView());
        // Gives a wrong completion time to happen before the flag is read.
        QTest::qWait(100);
        QVERIFY(app->IsInitializing());
        QVERIFY(app->ErrorScreen());
        QCOMPARE(app->ErrorScreen()->skinState(), QStringLiteral("oldVersion"));
        QVERIFY(visiblePart(app->ErrorScreen(), "btnUpdate"));
        QVERIFY(!visiblePart(app->ErrorScreen(), "btnRetry"));
        // Update ends the application even on an OS with no known store, where no address is
        // opened.
        app->ErrorScreen()->onUpdateClick();
        QCOMPARE(_Fakes.exit->exits.size(), 1);
        QVERIFY(_Fakes.opener->opened.isEmpty()); // neither iPhone nor Android
    }

    // An error record other than "OldVersion" shows the error screen only until the completion
    // of its answer: with the start content among the records, start-up completes with them (the
    // same on every start, so a record that keeps coming never locks the guest out). Without the
    // start content there is nothing to show: the screen stays, speaking the language of the
    // table its answer brought, and Retry starts again.
    void errorRecordDuringStartup_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("completes");
        const QString english = QStringLiteral(
            R"(<StringTableResponse RequestId="4"><S key="Error_RetryRequest" value="Try again?"/></StringTableResponse>)");
        QTest::newRow("batch-wide record first, every start-up record")
            << QStringLiteral(R"(<Data><ErrorResponse Code="ServiceUnavailable"/>%1%2</Data>)")
                   .arg(english, kStartContent)
            << "ServiceUnavailable" << true;
        QTest::newRow("record among the start-up records")
            << startAnswer({}, QStringLiteral(R"(<ErrorResponse Code="Maintenance"/>)")) << "Maintenance"
            << true;
        QTest::newRow("credentials refused")
            << QStringLiteral(R"(<Data><ErrorResponse Code="InvalidCredentials"/>%1</Data>)").arg(english)
            << "InvalidCredentials" << false;
        QTest::newRow("no start content record")
            << QStringLiteral(
                   R"(<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="2"/>%1</Data>)")
                   .arg(english)
            << "ServiceError" << false;
        QTest::newRow("unknown start content")
            << QStringLiteral(R"(<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="2"/>)"
                              R"(<ErrorResponse RequestId="5" Code="UnknownContent"/>%1</Data>)")
                   .arg(english)
            << "UnknownContent" << false;
    }
    void errorRecordDuringStartup()
    {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(bool, completes);
        queueAnswers({answer});
        auto* app = start();
        QSignalSpy completed(app, &App::ViewerAppBase::startupCompleted);
        QSignalSpy handled(&BL::Controller::Instance(), &BL::Controller::transferComplete);
        QSignalSpy faults(app, &App::ViewerAppBase::faultShown);
        QString messageAtFault;
        connect(app, &App::ViewerAppBase::faultShown, this, [&] {
            if (app->ErrorScreen()) messageAtFault = app->ErrorScreen()->message();
        });
        QTRY_COMPARE(handled.count(), 1);
        QTRY_VERIFY(app->Viewer());
        QCoreApplication::processEvents();
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults[0][0].toString(), code);
        QVERIFY(!App::DefaultSplashScreen::Instance());
        if (completes) {
            QCOMPARE(completed.count(), 1);
            QVERIFY(!app->IsInitializing());
            QVERIFY(!app->ErrorScreen());
            QTRY_VERIFY(app->Viewer()->CurrentView());
            QCOMPARE(app->Viewer()->CurrentView()->ContentId(), 1.0);
            QVERIFY(!app->IsModalShown());
            return;
        }
        QCOMPARE(messageAtFault, QStringLiteral("Try again?"));
        QCOMPARE(completed.count(), 0);
        QVERIFY(app->IsInitializing());
        QVERIFY(app->ErrorScreen());
        QCOMPARE(app->ErrorScreen()->skinState(), QStringLiteral("connectionFail"));

        // The retry's answer brings the start content, with the same record: start-up completes.
        queueAnswers(
            {QString(answer).replace(QStringLiteral("</Data>"), kStartContent + QStringLiteral("</Data>"))});
        app->ErrorScreen()->onRetryClick();
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY(!app->ErrorScreen());
        QCOMPARE(app->Viewer()->CurrentView()->ContentId(), 1.0);
    }

    // The error screen and every modal box take all input while shown: taps do not reach what is
    // beneath and the back key moves nothing.
    void modalScreensTakeAllInput()
    {
        const QString child = QStringLiteral(
            R"(<ContentViewResponse RequestId="5"><Content contentId="7" parentId="3" title="Child"/></ContentViewResponse>)");
        queueAnswers({QStringLiteral(R"(<Data><ErrorResponse Code="OldVersion"/>%1</Data>)").arg(child)});
        auto* app = start();
        QTRY_VERIFY(app->ErrorScreen());
        QTRY_VERIFY(app->Viewer() && app->Viewer()->CurrentView());
        auto* probe = new TapProbe(app);
        probe->setSize(app->size());
        QSignalSpy selected(app->Viewer(), &Viewer::ViewContainer::contentSelected);
        QTRY_VERIFY(_Window->isExposed());
        QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(probe->presses, 0);
        QTest::keyClick(_Window.get(), Qt::Key_Escape);
        QVERIFY(app->BackKeyPressed());
        QCOMPARE(selected.count(), 0);

        // Once the screen is gone, the back key answers a message box (its only button) and moves
        // nothing beneath it; under the loading box of a batch that is no content request it is
        // used up.
        app->ErrorScreen()->setParentItem(nullptr);
        delete app->ErrorScreen();
        auto* box = new MessageBox;
        QSignalSpy ok(box, &MessageBox::okClick);
        box->Show(QStringLiteral("?"), MessageBox::BUTTON_OK);
        QVERIFY(app->Viewer()->BackKeyPressed()); // the container leaves a modal box alone
        QVERIFY(app->BackKeyPressed());
        QCOMPARE(ok.count(), 1);
        QCOMPARE(selected.count(), 0);
        app->Retry(); // opens a loading box
        QVERIFY(app->BackKeyPressed());
        QVERIFY(app->CurrentLoadingBox());
        QCOMPARE(selected.count(), 0);
    }

    // Faults once the app runs: which box, which buttons, which message.
    void runningFaults_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("message");
        const QString oldVersion = QStringLiteral(R"(<Data><ErrorResponse Code="OldVersion"/></Data>)");
        QTest::newRow("service down") << false << QString() << "YesNo"
                                      << "Noch einmal versuchen?";
        QTest::newRow("old version") << false << oldVersion << "Ok"
                                     << "Bitte aktualisieren.";
        QTest::newRow("debug shows the code") << true << oldVersion << "YesNo"
                                              << "Error: OldVersion - Retry?";
        // An answer that holds no screen to show fails like the service.
        QTest::newRow("content record without Content")
            << false << QStringLiteral(R"(<Data><ContentViewResponse RequestId="2"/></Data>)") << "YesNo"
            << "Noch einmal versuchen?";
        QTest::newRow("no record for the content request") << false << QStringLiteral("<Data/>") << "YesNo"
                                                           << "Noch einmal versuchen?";
    }
    void runningFaults()
    {
        QFETCH(bool, debug);
        QFETCH(QString, answer);
        QFETCH(QString, buttons);
        QFETCH(QString, message);
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        Util::GlobalSettings::DebugEnabled = debug;
        queueAnswers({answer});
        app->Viewer()->ContentSelected(9);
        QTRY_VERIFY(topMessageBox());
        MessageBox* box = topMessageBox();
        QCOMPARE(box->buttons(), buttons);
        QCOMPARE(box->message(), message);
        QCOMPARE(box->skinState(), buttons);
        QVERIFY(!app->CurrentLoadingBox()); // closed at the start of the fault
        QCOMPARE(Core::PopUpManager::Instance().Count(), 1);
    }

    void retryMessageYesResendsAndNoExits()
    {
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({QString()});
        app->Viewer()->ContentSelected(9);
        QTRY_VERIFY(topMessageBox());
        // Queued before Yes is pressed, because pressing it sends the request again.
        queueAnswers({contentAnswer(9)});
        topMessageBox()->onYes();
        // Batch 1 is the start-up, 2 the failed request and 3 its repetition, which must match the
        // second text for text.
        waitForBatches(3);
        QCOMPARE(_Service->ReceivedBatches()[2], _Service->ReceivedBatches()[1]);
        QTRY_VERIFY(!app->CurrentLoadingBox());

        queueAnswers({QString()});
        app->Viewer()->ContentSelected(10);
        QTRY_VERIFY(topMessageBox());
        topMessageBox()->onNo();
        QCOMPARE(_Fakes.exit->exits.size(), 1);
    }

    // The address comes from the package name on Android and the store id on the iPhone. An
    // environment setting can replace the package name or the whole address. A desktop has no
    // store page, so nothing is opened.
    void storePage_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QByteArray>("setting"); // "NAME=value" or empty
        QTest::addColumn<QString>("opened");
        // The store's page of the app, from its package name or store id.
        QTest::newRow("android") << "Android 4.1" << QByteArray()
                                 << "https://play.google.com/store/apps/details?id=com.tavlo.client245";
        QTest::newRow("iphone") << "iPhone OS 5.1" << QByteArray()
                                << "https://apps.apple.com/app/id1245000245";
        QTest::newRow("another package")
            << "Android 4.1" << QByteArray("TAVLO_ANDROID_PACKAGE=at.example.hotel")
            << "https://play.google.com/store/apps/details?id=at.example.hotel";
        QTest::newRow("address of the deployment")
            << "iPhone OS 5.1" << QByteArray("TAVLO_APPLE_STORE_URL=https://127.0.0.1:9/store")
            << "https://127.0.0.1:9/store";
        QTest::newRow("desktop") << "Linux" << QByteArray() << QString();
    }
    void storePage()
    {
        QFETCH(QString, os);
        QFETCH(QByteArray, setting);
        QFETCH(QString, opened);
        // The part before the equals sign is the variable and the next part its value. A value
        // that contains an equals sign itself would be cut off here.
        const QList<QByteArray> nameValue = setting.split('=');
        if (!setting.isEmpty()) qputenv(nameValue[0].constData(), nameValue[1]);
        // A failed check returns from the function at once, so only a guard ensures that the
        // variable is removed and cannot affect later rows.
        auto unset = qScopeGuard([&] {
            if (!setting.isEmpty()) qunsetenv(nameValue[0].constData());
        });
        _Fakes.device->os = os;
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({QStringLiteral(R"(<Data><ErrorResponse Code="OldVersion"/></Data>)")});
        app->Viewer()->ContentSelected(9);
        QTRY_VERIFY(topMessageBox());
        topMessageBox()->onOk();
        QCOMPARE(_Fakes.opener->opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) QCOMPARE(_Fakes.opener->opened[0].toString(), opened);
        // The application closes after OK in every row, including the desktop one where no page
        // was opened.
        QCOMPARE(_Fakes.exit->exits.size(), 1);
    }

    // Every answer ends a submission in exactly one outcome the guest sees: the form's callback once,
    // and for anything but success one message saying the data were not taken.
    void dataSubmission_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("success") << R"(<SuccessResponse RequestId="2"/>)" << true;
        QTest::newRow("other record")
            << R"(<SelectedLanguageResponse RequestId="2" SelectedLanguageId="1"/>)" << false;
        QTest::newRow("refusal")
            << R"(<SettingsResponse RequestId="2"><Setting key="Refused" value="InvalidData"/></SettingsResponse>)"
            << false;
        QTest::newRow("error record") << R"(<ErrorResponse Code="StorageFailure" RequestId="2"/>)" << false;
        QTest::newRow("no record for it") << R"(<SuccessResponse RequestId="7"/>)" << false;
    }
    void dataSubmission()
    {
        QFETCH(QString, record);
        QFETCH(bool, accepted);
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({QStringLiteral("<Data>") + record + QStringLiteral("</Data>")});
        QList<bool> results;
        QSignalSpy faults(app, &App::ViewerAppBase::faultShown);
        const Util::XmlElement data =
            Util::XmlElement::Parse(QStringLiteral(R"(<Newsletter email="a@b.c"/>)"));
        emit app->Viewer()->dataSubmitted(12, data, [&](bool ok) { results << ok; });
        QVERIFY(app->CurrentLoadingBox());
        waitForBatches(2);
        QVERIFY(_Service->ReceivedBatches()[1].contains(QStringLiteral(
            R"(<AppClientDataPostRequest ContentId="12" RequestId="2"><Data><Newsletter email="a@b.c"/></Data></AppClientDataPostRequest>)")));
        QTRY_COMPARE(results, QList<bool>{accepted});
        QTRY_VERIFY(!app->CurrentLoadingBox());
        QCOMPARE(faults.count(), 0);
        QCOMPARE(Core::PopUpManager::Instance().Count(), accepted ? 0 : 1);
        if (!accepted) {
            // The fake device prefers German; the service's table has no text for it.
            QCOMPARE(
                topMessageBox()->message(),
                Util::BuiltInTexts::Text(App::AppTexts::ErrorSubmissionRefused, Util::BuiltInTexts::German));
            QCOMPARE(topMessageBox()->buttons(), MessageBox::BUTTON_OK);
        }
        QTest::qWait(50);
        QCOMPARE(results.size(), 1);
    }

    // The back key (Escape in the window) or a tap on the title bar's back button while a content
    // request is on its way gives it up: the box goes, the screen shown stays, the late answer is
    // not used, and the next request goes out and is shown.
    void backGivesUpAContentRequest_data()
    {
        QTest::addColumn<bool>("tapTitleBar");
        QTest::newRow("back key") << false;
        QTest::newRow("title bar's back button") << true;
    }
    void backGivesUpAContentRequest()
    {
        QFETCH(bool, tapTitleBar);
        queueAnswers({startAnswer(), contentAnswer(7)});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        app->Viewer()->ContentSelected(7);
        QTRY_VERIFY(app->Viewer()->CurrentView()->ContentId() == 7 && !app->CurrentLoadingBox());
        QTRY_VERIFY(!app->Viewer()->IsTransitionRunning());
        Viewer::ContentView* shown = app->Viewer()->CurrentView();
        _Service->ClearAnswers();
        _Service->EnqueueResult(contentAnswer(8).toUtf8(), 1500);
        _Service->EnqueueResult(contentAnswer(9).toUtf8());
        app->Viewer()->ContentSelected(8);
        QVERIFY(app->CurrentLoadingBox() && app->IsContentRequestPending());
        waitForBatches(3);
        if (tapTitleBar) {
            auto* titleBar = qobject_cast<Core::SkinnableComponent*>(shown->TitlebarControl());
            QQuickItem* back = titleBar->skinPart(QStringLiteral("buttonBack"));
            QVERIFY(back && back->isVisible());
            const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
            QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, centre.toPoint());
        } else {
            QTest::keyClick(_Window.get(), Qt::Key_Escape);
        }
        QVERIFY(!app->CurrentLoadingBox());
        QVERIFY(!app->IsContentRequestPending());
        QCOMPARE(app->Viewer()->CurrentView(), shown);
        QTest::qWait(1800); // the late answer has come by now
        QCOMPARE(app->Viewer()->CurrentView(), shown);
        app->Viewer()->ContentSelected(9);
        QTRY_COMPARE(app->Viewer()->CurrentView()->ContentId(), 9.0);
        QTRY_VERIFY(!app->CurrentLoadingBox());
    }

    // A submission once sent is not given up: the back key waits with it for its outcome.
    void backKeyLeavesASubmission()
    {
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        _Service->ClearAnswers();
        _Service->EnqueueResult(QByteArray(R"(<Data><SuccessResponse RequestId="2"/></Data>)"), 500);
        QList<bool> results;
        emit app->Viewer()->dataSubmitted(
            12, Util::XmlElement::Parse(QByteArray("<Newsletter email=\"a@b.c\"/>")),
            [&](bool ok) { results << ok; });
        waitForBatches(2);
        QTest::keyClick(_Window.get(), Qt::Key_Escape);
        QVERIFY(app->CurrentLoadingBox());
        QTRY_COMPARE(results, QList<bool>{true});
        QTRY_VERIFY(!app->CurrentLoadingBox());
    }

    // A submission whose request failed waits for the guest's choice; a retry that succeeds reaches
    // the form that sent it, once.
    void submissionRetryReachesTheForm()
    {
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({QString()});
        QList<bool> results;
        emit app->Viewer()->dataSubmitted(
            12, Util::XmlElement::Parse(QByteArray("<UsedCoupon ContentId=\"5\"/>")),
            [&](bool ok) { results << ok; });
        QTRY_VERIFY(topMessageBox());
        QCOMPARE(topMessageBox()->buttons(), MessageBox::BUTTON_YESNO);
        QVERIFY(results.isEmpty());
        queueAnswers({QStringLiteral(R"(<Data><SuccessResponse RequestId="2"/></Data>)")});
        topMessageBox()->onYes();
        QTRY_COMPARE(results, QList<bool>{true});
        QTRY_VERIFY(!app->CurrentLoadingBox());
        QCOMPARE(_Service->ReceivedBatches()[2], _Service->ReceivedBatches()[1]);
    }

    void loadingBoxAtMostOne()
    {
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({contentAnswer(7), contentAnswer(8)});
        app->Viewer()->ContentSelected(7);
        // A guarded pointer, since the first box may be deleted when it is replaced. It would then
        // read null, and the comparison below would fail unless a new box is there.
        QPointer<Viewer::LoadingBox> first = app->CurrentLoadingBox();
        emit app->Viewer()->contentSelected(8, {}); // a second request replaces the box
        QVERIFY(app->CurrentLoadingBox() != first);
        QCOMPARE(Core::PopUpManager::Instance().Count(), 1);
        QTRY_VERIFY(!app->CurrentLoadingBox());
    }

    // Content requests before the language answer carry language 1; parameter keys go through
    // the device, and on a device without geolocation the request follows at once.
    void languageDefaultAndParameterKeys()
    {
        auto geo = std::make_shared<FakeGeoLocation>();
        geo->mode = FakeGeoLocation::Mode::Unsupported;
        Services::Instance().SetGeoLocation(geo);
        // Cuts the language record out of an otherwise complete answer, so start-up completes
        // without any language having been chosen.
        queueAnswers(
            {startAnswer().remove(QRegularExpression(QStringLiteral("<SelectedLanguageResponse[^>]*/>")))});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({contentAnswer(4)});
        // The second key has a leading space. The expected request has no child element, since the
        // device can supply no position for either key.
        emit app->Viewer()->contentSelected(4, {QStringLiteral("gps"), QStringLiteral(" gps")});
        waitForBatches(2);
        QVERIFY(_Service->ReceivedBatches()[1].contains(
            QStringLiteral(R"(<ContentViewRequest ContentId="4" LanguageId="1" RequestId="2"/>)")));
    }

    // A position request shows a hint while it waits, no modal box, so the back key still works
    // (and cancels it); the fix goes into the request; a tap while one waits replaces it; without
    // a fix the request goes after the time limit. Each gathering ends in at most one request.
    void gpsKeyGathering_data()
    {
        QTest::addColumn<bool>("fix");
        QTest::addColumn<bool>("secondTap");
        QTest::addColumn<QString>("expected"); // empty: nothing is sent
        QTest::newRow("fix")
            << true << false
            << R"(<ContentViewRequest ContentId="7" LanguageId="3" RequestId="2"><GPS lat="47.46" long="11.16"/></ContentViewRequest>)";
        QTest::newRow("no fix: after the time limit")
            << false << false << R"(<ContentViewRequest ContentId="7" LanguageId="3" RequestId="2"/>)";
        QTest::newRow("second tap replaces the first")
            << true << true
            << R"(<ContentViewRequest ContentId="8" LanguageId="3" RequestId="2"><GPS lat="47.46" long="11.16"/></ContentViewRequest>)";
        QTest::newRow("back cancels") << true << false << "";
    }
    void gpsKeyGathering()
    {
        QFETCH(bool, fix);
        QFETCH(bool, secondTap);
        QFETCH(QString, expected);
        auto geo = std::make_shared<FakeGeoLocation>();
        Services::Instance().SetGeoLocation(geo);
        App::Device::SetFirstFixTimeoutMs(400);
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        queueAnswers({contentAnswer(secondTap ? 8 : 7), contentAnswer(7)});
        emit app->Viewer()->contentSelected(7, {QStringLiteral("gps")});
        // The tap is seen to be taken, and nothing modal holds the screen meanwhile.
        QVERIFY(!app->CurrentLoadingBox());
        QVERIFY(!app->IsModalShown());
        QVERIFY(app->CurrentHint());
        QCOMPARE(app->CurrentHint()->text(), QStringLiteral("Position wird ermittelt …"));
        QVERIFY(Core::PopUpManager::Instance().IsOpen(app->CurrentHint()));
        if (secondTap) emit app->Viewer()->contentSelected(8, {QStringLiteral("gps")});
        QCOMPARE(Core::PopUpManager::Instance().Count(), 1); // one hint, also after a second tap
        QTest::qWait(50);
        QCOMPARE(_Service->ReceivedBatches().size(), 1); // nothing sent while waiting
        if (expected.isEmpty()) QVERIFY(app->BackKeyPressed());
        if (fix) geo->Push(Util::GEOLocationData(47.46, 11.16));
        QTRY_VERIFY(!app->CurrentHint()); // gone once the wait is over, whichever way
        if (expected.isEmpty()) {
            QTest::qWait(500);
            QCOMPARE(_Service->ReceivedBatches().size(), 1);
            QCOMPARE(geo->RunningSources(), 0);
            QCOMPARE(Core::PopUpManager::Instance().Count(), 0);
            App::Device::SetFirstFixTimeoutMs(-1);
            return;
        }
        waitForBatches(2);
        QVERIFY2(_Service->ReceivedBatches()[1].contains(expected),
                 qPrintable(_Service->ReceivedBatches()[1]));
        QTest::qWait(500); // past the time limit of a replaced gathering: nothing more is sent
        geo->Push(Util::GEOLocationData(1, 1));
        QTest::qWait(50);
        QCOMPARE(_Service->ReceivedBatches().size(), 2);
        QCOMPARE(geo->RunningSources(), 0);
        QTRY_VERIFY(!app->CurrentLoadingBox());
        App::Device::SetFirstFixTimeoutMs(-1);
    }

    void backgroundMusic_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QList<double>>("progress");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("plays");
        const QString on = QStringLiteral(R"(<S key="ImageServiceURL" value="http://127.0.0.1:9/media"/>)"
                                          R"(<S key="IsBackgroundMusicEnabled" value="true"/>)"
                                          R"(<S key="BackgroundSoundId" value="5"/>)");
        // The limit is strict: 19.9 does not start the music and 20.5 does, while the next row
        // stops at exactly 20 and never plays.
        QTest::newRow("starts past 20 s") << on << QList<double>{5, 19.9, 20.5} << 1 << true;
        QTest::newRow("20 s or less never") << on << QList<double>{10, 20} << 1 << false;
        QTest::newRow("disabled")
            << QStringLiteral(
                   R"(<S key="IsBackgroundMusicEnabled" value="false"/><S key="BackgroundSoundId" value="5"/>)")
            << QList<double>{} << 0 << false;
        // The switch is on here but the id is -1, so no sound is loaded. The setting alone is not
        // enough.
        QTest::newRow("no sound id")
            << QStringLiteral(
                   R"(<S key="IsBackgroundMusicEnabled" value="true"/><S key="BackgroundSoundId" value="-1"/>)")
            << QList<double>{} << 0 << false;
    }
    void backgroundMusic()
    {
        QFETCH(QString, settings);
        QFETCH(QList<double>, progress);
        QFETCH(int, loaded);
        QFETCH(bool, plays);
        queueAnswers({startAnswer(settings)});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        QCOMPARE(_Fakes.sound->sounds.size(), loaded);
        if (!loaded) return;
        FakeSound* sound = _Fakes.sound->sounds[0];
        for (double s : progress)
            sound->Progress(s);
        // Repeats the last position. A start that was not remembered would raise the play count to
        // 2.
        sound->Progress(progress.last()); // more progress after the start does not restart it
        QCOMPARE(sound->playCalls, plays ? 1 : 0);
        QCOMPARE(app->SoundIsPlaying(), plays);
        // The largest signed 32-bit number, used as the loop count so that the music goes on
        // practically without end.
        if (plays) QCOMPARE(sound->playLoops, 2147483647);
    }

    void scaleFactor_data()
    {
        QTest::addColumn<bool>("iphone");
        QTest::addColumn<int>("density");
        QTest::addColumn<double>("factor");
        // On Android the factor is the density divided by 200: 240 gives 1.2 and 160 gives 0.8.
        // The iPhone row also has density 160 and still expects 1.5, so density plays no part
        // there.
        QTest::newRow("android 240") << false << 240 << 1.2;
        QTest::newRow("android 160") << false << 160 << 0.8;
        QTest::newRow("iphone any screen") << true << 160 << 1.5;
    }
    void scaleFactor()
    {
        QFETCH(bool, iphone);
        QFETCH(int, density);
        QFETCH(double, factor);
        // Set before start(), because the application works out its factor from the device while
        // starting.
        _Fakes.device->densityClass = density;
        // The two branches return different pointer types, so one is cast to the shared base to
        // give the conditional a common type.
        App::ViewerAppBase* app =
            iphone ? static_cast<App::ViewerAppBase*>(start<App::Main_IPhone>()) : start();
        QCOMPARE(app->viewerScaleFactor(), factor);
        QCOMPARE(app->scaleFactor(), factor);
        QCOMPARE(Util::GlobalSettings::GetCurrentScaleFactor(), factor);
        // The view container covers the application, drawn at the factor.
        QCOMPARE(app->Viewer()->scale(), factor);
        // The container is laid out in unscaled units and then drawn larger or smaller. At 1.2 it
        // is 400 wide, at 0.8 it is 600, and both cover the 480 of the window.
        QCOMPARE(app->Viewer()->width() * factor, 480.0);
    }

    // A screen whose building fails is not shown: the user gets the retry question instead.
    void failingContentOffersRetry()
    {
        queueAnswers({startAnswer()});
        auto* app = start();
        QTRY_VERIFY(!app->IsInitializing());
        // Raised by hand in place of a view that could not be built. The question opens within the
        // call, and it shows the usual retry text rather than the technical reason passed here.
        emit app->Viewer()->contentFailed(QStringLiteral("broken control"));
        QVERIFY(topMessageBox());
        QCOMPARE(topMessageBox()->buttons(), MessageBox::BUTTON_YESNO);
        QCOMPARE(topMessageBox()->message(), QStringLiteral("Noch einmal versuchen?"));
    }
};

QTEST_MAIN(TestViewerApp)
#include "tst_viewerapp.moc"
