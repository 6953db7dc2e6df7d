// The viewer against the real service with the demo client: the start content is drawn; with the
// service down the error screen is reported; Retry once the service is back shows the content.
#include "App/ErrorStartupScreen.h"
#include "App/ViewerAppBase.h"
#include "App/ViewerRunner.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"
#include "SoapTestServer.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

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
        _Service->start(
            QStringLiteral(TAVLO_SERVICE_BIN),
            {QStringLiteral("serve"), QStringLiteral("--listen"), listen, QStringLiteral("--db"), _Db});
        if (!_Service->waitForStarted(10000)) return {};
        static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
        QString out;
        for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
            _Service->waitForReadyRead(100);
            out += QString::fromUtf8(_Service->readAllStandardOutput());
        }
        const auto m = line.match(out);
        return m.hasMatch() ? m.captured(1) : QString();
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
        QProcess import;
        import.start(QStringLiteral(TAVLO_SERVICE_BIN),
                     {QStringLiteral("import"), QStringLiteral(TAVLO_DEMO_DIR), QStringLiteral("--db"), _Db});
        QVERIFY(import.waitForFinished(60000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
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
        QMetaObject::invokeMethod(&home, [&] {
            server = new SoapTestServer;
            server->SetWsdlEndless(endlessWsdl);
            server->SetDefaultAnswer({SoapTestServer::Kind::Endless, {}, 0});
        }, Qt::BlockingQueuedConnection);
        const Run run = runViewer(server->WsdlUrl(), _Dir.filePath(QStringLiteral("endless.png")));
        QMetaObject::invokeMethod(&home, [&] { delete server; }, Qt::BlockingQueuedConnection);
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
