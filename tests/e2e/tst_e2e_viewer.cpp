// The viewer against the real service with the demo client: the start content is drawn; with the
// service down the error screen is reported; Retry once the service is back shows the content.
#include "E2ESupport.h"

#include "App/ErrorStartupScreen.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"
#include "SoapTestServer.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// A port that was free a moment ago, for a service that must come back on the same address.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool hasSeveralColours(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return true;
    return false;
}
} // namespace

class TestE2EViewer : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QString _Db;
    QProcess* _Service = nullptr;

    // Starts the service; the address it listens on, or empty.
    QString startService(const QString& listen = QStringLiteral("127.0.0.1:0"))
    {
        _Service = new QProcess(this);
        return E2E::StartService(*_Service, _Db, listen);
    }
    void stopService()
    {
        if (!_Service) return;
        _Service->terminate();
        if (!_Service->waitForFinished(5000)) _Service->kill();
        _Service->waitForFinished(2000);
        delete _Service;
        _Service = nullptr;
    }
    struct Run
    {
        int code = -1;
        QString err;
    };
    Run runViewer(const QString& wsdl, const QString& picture)
    {
        QProcess viewer;
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--screenshot"), picture});
        if (!viewer.waitForFinished(90000)) {
            viewer.kill();
            viewer.waitForFinished();
            return {};
        }
        return {viewer.exitCode(), QString::fromUtf8(viewer.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(_Dir.isValid());
        _Db = _Dir.filePath(QStringLiteral("demo.db"));
        const QByteArray importError = E2E::ImportDemo(_Db);
        QVERIFY2(importError.isEmpty(), importError.constData());
    }
    void cleanup() { stopService(); }

    void startContentIsDrawn()
    {
        const QString base = startService();
        QVERIFY(!base.isEmpty());
        const QString picture = _Dir.filePath(QStringLiteral("start.png"));
        const Run run = runViewer(base + QStringLiteral("/Service.asmx?WSDL"), picture);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QImage image(picture);
        QCOMPARE(image.size(), QSize(480, 800));
        QVERIFY(hasSeveralColours(image));
    }

    void serviceDownReportsTheErrorScreen()
    {
        const QString wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(freePort());
        const QString picture = _Dir.filePath(QStringLiteral("error.png"));
        const Run run = runViewer(wsdl, picture);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("ServiceError")), qPrintable(run.err));
        QCOMPARE(QImage(picture).size(), QSize(480, 800));
    }

    // A start-up answer with an error record but without its start content ends in the error
    // screen and a failed run, the same on every run.
    void errorRecordAtStartupFailsTheRun_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("code");
        const QByteArray rest = R"(<SettingsResponse RequestId="3"/><StringTableResponse RequestId="4"/>)";
        QTest::newRow("unknown start content")
            << QByteArray(R"(<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="1"/>)" + rest +
                          R"(<ErrorResponse RequestId="5" Code="UnknownContent"/></Data>)")
            << "UnknownContent";
        QTest::newRow("credentials refused")
            << QByteArray(R"(<Data><ErrorResponse Code="InvalidCredentials"/>)" + rest + "</Data>")
            << "InvalidCredentials";
    }
    void errorRecordAtStartupFailsTheRun()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        Tavlo::TestSupport::SoapTestServer service;
        service.SetDefaultAnswer({Tavlo::TestSupport::SoapTestServer::Kind::Result, answer, 0});
        for (int run = 0; run < 2; ++run) {
            const QString picture = _Dir.filePath(QStringLiteral("fault-%1.png").arg(run));
            QProcess viewer;
            viewer.start(QStringLiteral(TAVLO_VIEWER_BIN), {QStringLiteral("--wsdl"), service.WsdlUrl(),
                                                            QStringLiteral("--screenshot"), picture});
            // The service answers from this process: keep its event loop running meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(viewer.state() == QProcess::NotRunning, 60000);
            const QString err = QString::fromUtf8(viewer.readAllStandardError());
            QCOMPARE(viewer.exitCode(), 1);
            QVERIFY2(err.contains(code), qPrintable(err));
            QCOMPARE(QImage(picture).size(), QSize(480, 800));
        }
    }

    // An error record beside every start-up record (a service in maintenance that still answers)
    // does not keep the guest out: every run draws the start content, exits 0 and names the code.
    // Against our fake and against the independent peer in its error-record mode.
    void errorRecordBesideTheStartContentStillStarts_data()
    {
        QTest::addColumn<bool>("peer");
        QTest::addColumn<QColor>("background"); // the start content's
        QTest::newRow("fake") << false << QColor(0x33, 0x66, 0xCC);
        QTest::newRow("peer") << true << QColor(0x6B, 0x66, 0x63);
    }
    void errorRecordBesideTheStartContentStillStarts()
    {
        QFETCH(bool, peer);
        QFETCH(QColor, background);
        Tavlo::TestSupport::SoapTestServer fake;
        fake.SetDefaultAnswer(
            {Tavlo::TestSupport::SoapTestServer::Kind::Result,
             R"(<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="1"/>)"
             R"(<SettingsResponse RequestId="3"><Setting key="ViewBGColor" value="0x3366CC"/></SettingsResponse>)"
             R"(<StringTableResponse RequestId="4"/><ErrorResponse Code="Maintenance"/>)"
             R"(<ContentViewResponse RequestId="5"><Content contentId="1" title="Start"/></ContentViewResponse></Data>)",
             0});
        QString wsdl = fake.WsdlUrl();
        QProcess peerService;
        if (peer) {
            peerService.start(QStringLiteral("python3"),
                              {QStringLiteral(TAVLO_TEST_SUPPORT_DIR "/asmx_service.py"),
                               QStringLiteral("--lifetime"), QStringLiteral("120"),
                               QStringLiteral("--error-record"), QStringLiteral("Maintenance")});
            QVERIFY2(peerService.waitForStarted(5000), "python3 is needed for this test");
            QTRY_VERIFY_WITH_TIMEOUT(peerService.canReadLine(), 10000);
            const QByteArray line = peerService.readLine().trimmed();
            QVERIFY2(line.startsWith("PORT "), line.constData());
            wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(line.mid(5).toInt());
        }
        auto stopPeer = qScopeGuard([&] {
            peerService.kill();
            peerService.waitForFinished(5000);
        });
        for (int run = 0; run < 5; ++run) {
            const QString picture = _Dir.filePath(QStringLiteral("maintenance-%1.png").arg(run));
            QProcess viewer;
            viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                         {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--screenshot"), picture});
            // The fake answers from this process: keep its event loop running meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(viewer.state() == QProcess::NotRunning, 60000);
            const QString err = QString::fromUtf8(viewer.readAllStandardError());
            QVERIFY2(viewer.exitCode() == 0, qPrintable(err));
            QVERIFY2(err.split(u'\n').contains(QStringLiteral("Maintenance")), qPrintable(err));
            const QImage image(picture);
            QCOMPARE(image.size(), QSize(480, 800));
            QCOMPARE(image.pixelColor(240, 600), background);
        }
    }

    // A preview run says so on every picture it draws.
    void previewModeIsShown()
    {
        Tavlo::App::ViewerRunOptions options;
        options.preview = true;
        options.wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(freePort());
        Tavlo::App::ViewerRunner runner(options);
        QString error;
        QVERIFY2(runner.Start(&error), qPrintable(error));
        auto* badge = runner.Window()->contentItem()->findChild<QQuickItem*>(QStringLiteral("previewBadge"));
        QVERIFY(badge && badge->isVisible());
        QTRY_VERIFY(runner.App()->ErrorScreen()); // the badge stays above the error screen, too
        const QRectF onScreen = badge->mapRectToScene(badge->boundingRect());
        QVERIFY(runner.Window()->contentItem()->boundingRect().contains(onScreen));
        QVERIFY(badge->z() > runner.App()->z());
        Tavlo::Util::GlobalSettings::ViewerRunsInPreviewMode = false;
    }

    // A description or an answer without end is cut off and reported like any other bad answer.
    void endlessAnswerReportsServiceError_data()
    {
        QTest::addColumn<bool>("endlessWsdl");
        QTest::newRow("description") << true;
        QTest::newRow("answer") << false;
    }
    void endlessAnswerReportsServiceError()
    {
        QFETCH(bool, endlessWsdl);
        using Tavlo::TestSupport::SoapTestServer;
        // The server runs on a thread of its own while this one waits for the viewer.
        QThread thread;
        QObject home;
        home.moveToThread(&thread);
        thread.start();
        SoapTestServer* server = nullptr;
        QMetaObject::invokeMethod(
            &home,
            [&] {
                server = new SoapTestServer;
                server->SetWsdlEndless(endlessWsdl);
                server->SetDefaultAnswer({SoapTestServer::Kind::Endless, {}, 0});
            },
            Qt::BlockingQueuedConnection);
        const Run run = runViewer(server->WsdlUrl(), _Dir.filePath(QStringLiteral("endless.png")));
        QMetaObject::invokeMethod(
            &home, [&] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("ServiceError")), qPrintable(run.err));
    }

    // In-process: the error screen offers Retry and Exit; Retry after the service is back shows
    // the start content.
    void retryAfterServiceIsBack()
    {
        const quint16 port = freePort();
        Tavlo::App::ViewerRunOptions options;
        options.wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(port);
        Tavlo::App::ViewerRunner runner(options);
        QString error;
        QVERIFY2(runner.Start(&error), qPrintable(error));
        Tavlo::App::ViewerAppBase* app = runner.App();
        QSignalSpy faults(app, &Tavlo::App::ViewerAppBase::faultShown);
        QTRY_COMPARE_WITH_TIMEOUT(faults.count(), 1, 30000);
        QCOMPARE(faults[0][0].toString(), QStringLiteral("ServiceError"));
        Tavlo::App::ErrorStartupScreen* screen = app->ErrorScreen();
        QVERIFY(screen);
        QCOMPARE(screen->skinState(), QStringLiteral("connectionFail"));
        QVERIFY(screen->skinPart(QStringLiteral("btnRetry"))->isVisible());
        QVERIFY(screen->skinPart(QStringLiteral("btnExit"))->isVisible());

        QVERIFY(!startService(QStringLiteral("127.0.0.1:%1").arg(port)).isEmpty());
        QSignalSpy completed(app, &Tavlo::App::ViewerAppBase::startupCompleted);
        screen->onRetryClick();
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 30000);
        QVERIFY(!app->ErrorScreen());
        QTRY_VERIFY(app->Viewer()->CurrentView());
        QCOMPARE(app->Viewer()->CurrentView()->ContentId(), 1.0);
    }
};

QTEST_MAIN(TestE2EViewer)
#include "tst_e2e_viewer.moc"
