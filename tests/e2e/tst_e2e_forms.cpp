// The forms end to end: the real viewer, driven by journeys (--script), enters the demo's
// sweepstake, signs in to its newsletter and redeems a coupon against the real service; the export
// holds the rows; the service is killed (SIGKILL) right after its answers and the rows survive its
// restart. A second visit finds the coupon used, and a journey that cannot go on says which step.
// Answers lost after the commit (the client's HTTP layer sends the submission again) store nothing
// twice, and the guest is told what was stored. Journeys with a finger's gestures (touch events)
// swipe the gallery, pinch a picture that springs back, tap the webcam and pan the map.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestE2EForms : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QString _Db;
    QProcess* _Service = nullptr;

    QString startService() { return startService(_Db); }
    QString startService(const QString& db)
    {
        _Service = new QProcess(this);
        _Service->start(QStringLiteral(TAVLO_SERVICE_BIN),
                        {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                         QStringLiteral("--db"), db});
        if (!_Service->waitForStarted(10000)) return {};
        static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
        QString out;
        for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
            _Service->waitForReadyRead(100);
            out += QString::fromUtf8(_Service->readAllStandardOutput());
        }
        const auto m = line.match(out);
        return m.hasMatch() ? m.captured(1) + QStringLiteral("/Service.asmx?WSDL") : QString();
    }
    void killService()
    {
        if (!_Service) return;
        _Service->kill(); // SIGKILL: nothing is flushed or finished on the way out
        _Service->waitForFinished(5000);
        delete _Service;
        _Service = nullptr;
    }
    struct Run
    {
        int code = -1;
        QString out, err;
    };
    Run journey(const QString& wsdl, const QString& name, const QStringList& options = {},
                const QString& device = QStringLiteral("device"))
    {
        const QString file = QStringLiteral(TAVLO_JOURNEYS_DIR "/") + name;
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), _Dir.filePath(device)); // one device
        env.insert(QStringLiteral("XDG_CACHE_HOME"), _Dir.filePath(QStringLiteral("cache")));
        viewer.setProcessEnvironment(env);
        viewer.setWorkingDirectory(_Dir.path());
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     QStringList{QStringLiteral("--wsdl"), wsdl, QStringLiteral("--script"), file} + options);
        if (!viewer.waitForFinished(120000)) {
            viewer.kill();
            viewer.waitForFinished();
            return {};
        }
        return {viewer.exitCode(), QString::fromUtf8(viewer.readAllStandardOutput()),
                QString::fromUtf8(viewer.readAllStandardError())};
    }
    QString exportRows(const QString& kind) { return exportRows(kind, _Db); }
    QString exportRows(const QString& kind, const QString& db)
    {
        QProcess cli;
        cli.start(QStringLiteral(TAVLO_SERVICE_BIN),
                  {QStringLiteral("export"), kind, QStringLiteral("--db"), db});
        cli.waitForFinished(30000);
        return QString::fromUtf8(cli.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_Dir.isValid());
        _Db = _Dir.filePath(QStringLiteral("demo.db"));
        QProcess import;
        import.start(QStringLiteral(TAVLO_SERVICE_BIN),
                     {QStringLiteral("import"), QStringLiteral(TAVLO_DEMO_DIR), QStringLiteral("--db"), _Db});
        QVERIFY(import.waitForFinished(60000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
    }
    void cleanup() { killService(); }

    void entriesSurviveAKilledService()
    {
        const QString wsdl = startService();
        QVERIFY(!wsdl.isEmpty());
        const Run run = journey(wsdl, QStringLiteral("demo-forms.json"));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("journey done: 31 steps")));
        QVERIFY(QFile::exists(_Dir.filePath(QStringLiteral("thanks.png"))));
        killService();

        QVERIFY(!startService().isEmpty()); // opens the database the killed one left
        const QString entries = exportRows(QStringLiteral("sweepstake"));
        QVERIFY2(entries.contains(QStringLiteral(",\"Anna & \"\"Sepp\"\" <3\",Berg,Dorfstraße "
                                                 "1,6456,Sonnwies,anna@alpen.travel,Zirbenstube,")),
                 qPrintable(entries));
        QVERIFY2(exportRows(QStringLiteral("newsletter")).contains(QStringLiteral(",65,")),
                 "no newsletter row");
        QVERIFY(
            exportRows(QStringLiteral("newsletter")).contains(QStringLiteral(",signin,gast@hotel.online,")));
        const QStringList coupons =
            exportRows(QStringLiteral("coupons")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(coupons.size(), 2); // header and the one coupon
        QVERIFY(coupons[1].contains(QStringLiteral(",50,")) && coupons[1].contains(QStringLiteral(",53,")));
        // Every row carries its time.
        QVERIFY(QRegularExpression(QStringLiteral(",\\d{4}-\\d\\d-\\d\\dT[\\d:.]+Z$"))
                    .match(coupons[1])
                    .hasMatch());
    }

    // The same device again: the service sends the coupon as used, so its redeem button cannot be
    // tapped, and the journey stops at that step.
    void usedCouponStopsTheJourney()
    {
        const QString wsdl = startService();
        QVERIFY(!wsdl.isEmpty());
        const Run run = journey(wsdl, QStringLiteral("used-coupon.json"));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(
                     QStringLiteral("step 4 {\"tap\":\"Einlösen Kuchen zum Kaffee\"}: no enabled element")),
                 qPrintable(run.err));
        QCOMPARE(
            exportRows(QStringLiteral("coupons")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(),
            2);
    }

    // Taps that leave the app are recorded beside the journey's pictures, with their steps; with
    // --debug the device facts box is closed at start-up, so the taps reach the screen.
    void addressesLeavingTheAppAreRecorded()
    {
        const QString wsdl = startService();
        QVERIFY(!wsdl.isEmpty());
        QVERIFY(QDir(_Dir.path()).mkpath(QStringLiteral("shots")));
        const Run run = journey(wsdl, QStringLiteral("contact-outside.json"), {QStringLiteral("--debug")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QFile file(_Dir.filePath(QStringLiteral("shots/opened.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject opened = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonArray expected{
            QJsonObject{{"step", 4}, {"url", "mailto:info@hotel-glimmerhorn.example.org"}},
            QJsonObject{{"step", 5}, {"url", "https://www.example.com/route?to=47.458,11.152"}}};
        QCOMPARE(opened.value("opened").toArray(), expected);
        QCOMPARE(opened.value("refused").toArray(), QJsonArray());
    }

    // A proxy hands every submission on to the service and then closes the connection without its
    // answer; the viewer's HTTP layer sends it again on a new connection. Each is stored once, and
    // the journey goes on as after a first answer: the thanks screen, the newsletter's box, and the
    // coupon taken without a refusal (under a refusal's box the next coupon could not be tapped).
    void lostAnswerStoresOnce()
    {
        const QString db = _Dir.filePath(QStringLiteral("lost.db"));
        QProcess import;
        import.start(QStringLiteral(TAVLO_SERVICE_BIN),
                     {QStringLiteral("import"), QStringLiteral(TAVLO_DEMO_DIR), QStringLiteral("--db"), db});
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 0);
        const QString wsdl = startService(db);
        QVERIFY(!wsdl.isEmpty());
        const QUrl service(wsdl);
        QProcess proxy;
        proxy.start(QStringLiteral("python3"), {QStringLiteral(TAVLO_SUPPORT_DIR "/lost_answer_proxy.py"),
                                                QStringLiteral("127.0.0.1:%1").arg(service.port())});
        QVERIFY(proxy.waitForStarted(10000));
        QVERIFY(proxy.waitForReadyRead(10000));
        const QByteArray first = proxy.readLine().trimmed();
        QVERIFY2(first.startsWith("listening "), first.constData());
        QUrl viaProxy = service;
        viaProxy.setPort(first.mid(10).toInt());

        const Run run = journey(viaProxy.toString(), QStringLiteral("lost-answers.json"), {},
                                QStringLiteral("lost-device"));
        proxy.kill();
        proxy.waitForFinished(5000);
        const QByteArray lost = proxy.readAllStandardOutput();
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(lost.contains("lost 3"), lost.constData()); // sweepstake, newsletter and coupon

        const auto rows = [&](const char* kind) {
            return exportRows(QString::fromLatin1(kind), db)
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                .size();
        };
        QCOMPARE(rows("sweepstake"), 2); // the header and one entry
        QCOMPARE(rows("coupons"), 2);
        QCOMPARE(rows("newsletter"), 2);
    }

    // Swipes page the gallery, a pinch zooms its picture, and closing the fingers on the fitted
    // picture lets it spring back to exactly where it stood; a tap on the webcam picture, a long
    // press on a menu entry, scrolling the menu to its end and a drag on the map all reach the app.
    void gesturesPlayAsTouch()
    {
        const QString wsdl = startService();
        QVERIFY(!wsdl.isEmpty());
        Run run = journey(wsdl, QStringLiteral("gestures-gallery.json"));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const auto picture = [&](const char* name) {
            return QImage(_Dir.filePath(QString::fromLatin1(name))).convertToFormat(QImage::Format_RGB32);
        };
        const QImage fitted = picture("gallery-fitted.png");
        QVERIFY(!fitted.isNull());
        QVERIFY(picture("gallery-zoomed.png") != fitted);
        QCOMPARE(picture("gallery-sprung.png"), fitted);

        run = journey(wsdl, QStringLiteral("gestures-webcam-map.json"));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(picture("map-moved.png") != picture("map-opened.png"));

        // A gesture that moves nothing is a failed step, not a silent one.
        run = journey(wsdl, QStringLiteral("swipe-moves-nothing.json"));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("step 2 {\"swipe\":\"left\"}: the swipe moved nothing")),
                 qPrintable(run.err));
    }

    // A picture waits for a screen change to end: going to a screen and back, the picture of the
    // start screen is the same as before, with screens sliding and without.
    void picturesWaitForScreenChanges_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("sliding") << QStringList();
        QTest::newRow("reduced motion") << QStringList{QStringLiteral("--reduce-motion")};
    }
    void picturesWaitForScreenChanges()
    {
        QFETCH(QStringList, options);
        const QString wsdl = startService();
        QVERIFY(!wsdl.isEmpty());
        QVERIFY(QDir(_Dir.path()).mkpath(QStringLiteral("shots")));
        const Run run = journey(wsdl, QStringLiteral("slide-back.json"), options);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QImage start(_Dir.filePath(QStringLiteral("shots/start.png")));
        const QImage back(_Dir.filePath(QStringLiteral("shots/back.png")));
        QVERIFY(!start.isNull());
        QCOMPARE(back, start);
    }

    void badJourneyIsRefused()
    {
        const Run run = journey(QStringLiteral("http://127.0.0.1:9/Service.asmx?WSDL"),
                                QStringLiteral("not-a-step.json"));
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("step 2:")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestE2EForms)
#include "tst_e2e_forms.moc"
