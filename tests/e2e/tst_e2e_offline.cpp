// The offline start end to end, with TAVLO_OFFLINE_START=1: a journey with the service up keeps the
// start and the screens it showed; with the service gone the next start shows them with the offline
// note, a screen it did not keep and a submission say that the service cannot be reached (and
// nothing is stored or sent later); with the service back the next start is live again. Without the
// setting nothing is kept.
#include "E2EPictures.h"
#include "E2ESupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString DemoDir = QStringLiteral(TAVLO_DEMO_DIR);

// Pixels of the offline note's red in the bottom right corner (of the 480x800 window), where the note sits.
int NotePixels(const QString& file)
{
    return E2E::CountPixels(file, QRect(240, 760, 240, 40),
                            [](const QColor& c) { return c.red() > 170 && c.green() < 80 && c.blue() < 80; });
}
} // namespace

class TestE2EOffline : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QString _Db, _Listen, _Wsdl;
    QProcess _Service;

    bool Start()
    {
        const QString address = E2E::StartService(_Service, _Db, _Listen);
        if (address.isEmpty()) return false;
        _Listen = address.mid(QStringLiteral("http://").size());
        _Wsdl = address + QStringLiteral("/Service.asmx?WSDL");
        return true;
    }
    void Stop()
    {
        _Service.terminate();
        if (!_Service.waitForFinished(5000)) _Service.kill();
        _Service.waitForFinished(5000);
    }
    QString Journey(const QString& name, const QByteArray& steps)
    {
        const QString file = _Dir.filePath(name + QStringLiteral(".json"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(steps);
        return file;
    }
    struct Run
    {
        int code = -1;
        QString err;
    };
    Run Viewer(const QStringList& arguments, bool offlineStart = true)
    {
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE:de"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), _Dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _Dir.filePath(QStringLiteral("data")));
        if (offlineStart)
            environment.insert(QStringLiteral("TAVLO_OFFLINE_START"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("TAVLO_OFFLINE_START"));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     QStringList{QStringLiteral("--wsdl"), _Wsdl, QStringLiteral("--trace")} + arguments);
        if (!viewer.waitForFinished(120000)) {
            viewer.kill();
            viewer.waitForFinished();
            return {-1, QStringLiteral("the viewer did not finish")};
        }
        return {viewer.exitCode(), QString::fromUtf8(viewer.readAllStandardError())};
    }
    int SweepstakeRows()
    {
        QProcess exporter;
        exporter.start(QStringLiteral(TAVLO_SERVICE_BIN),
                       {QStringLiteral("export"), QStringLiteral("sweepstake"), QStringLiteral("--db"), _Db});
        exporter.waitForFinished(30000);
        return int(exporter.readAllStandardOutput().trimmed().split('\n').size()) - 1; // less the header
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_Dir.isValid());
        _Db = _Dir.filePath(QStringLiteral("demo.db"));
        const QByteArray error = E2E::ImportDemo(_Db);
        QVERIFY2(error.isEmpty(), error.constData());
        _Listen = QStringLiteral("127.0.0.1:0");
        QVERIFY(Start());
    }
    void cleanupTestCase() { Stop(); }

    void offSetting()
    {
        // Without the setting nothing is kept and a start without the service fails as ever.
        const Run live =
            Viewer({QStringLiteral("--screenshot"), _Dir.filePath(QStringLiteral("plain.png"))}, false);
        QVERIFY2(live.code == 0, qPrintable(live.err));
        QVERIFY(!QDir(_Dir.filePath(QStringLiteral("data")))
                     .exists(QStringLiteral("Tavlo/tavlo-viewer/offline")));
    }

    void downAtStartThenUp()
    {
        const QByteArray toTheForm = R"([{"wait": 1}, {"tap": "Spiel & Gewinn"}, {"wait": 60},
            {"tap": "Gewinnspiel"}, {"wait": 62})";
        const Run live =
            Viewer({QStringLiteral("--script"), Journey(QStringLiteral("live"), toTheForm + "]")});
        QVERIFY2(live.code == 0, qPrintable(live.err));

        Stop();
        // The kept screens are shown, with the note; the form can be filled in, but its submission
        // says that the service cannot be reached.
        const QString offStart = _Dir.filePath(QStringLiteral("offline-start.png"));
        const Run form =
            Viewer({QStringLiteral("--script"),
                    Journey(QStringLiteral("form"), R"([{"wait": 1}, {"picture": ")" + offStart.toUtf8() +
                                                        R"("}, {"tap": "Spiel & Gewinn"},
                 {"wait": 60}, {"tap": "Gewinnspiel"}, {"wait": 62},
                 {"type": "Anna", "into": "txtFirstName"}, {"type": "Berg", "into": "Nachname"},
                 {"type": "Dorfstraße 1", "into": "txtStreet"}, {"type": "6456", "into": "txtZIP"},
                 {"type": "Sonnwies", "into": "txtCity"}, {"type": "anna@example.org", "into": "E-Mail"},
                 {"type": "Zirbenstube", "into": "txtAnswer"},
                 {"tap": "Jetzt mitmachen"}, {"tap": "Akzeptieren"}, {"box": "Ja"}])")});
        QVERIFY2(form.code == 0, qPrintable(form.err));
        QVERIFY2(form.err.contains(QStringLiteral("started from the device's copy")), qPrintable(form.err));
        QVERIFY2(form.err.contains(QStringLiteral("offline, the service cannot be reached")),
                 qPrintable(form.err));
        QVERIFY(NotePixels(offStart) > 200);

        // A screen the device did not keep says the same.
        const Run other = Viewer({QStringLiteral("--script"),
                                  Journey(QStringLiteral("other"), R"([{"wait": 1}, {"tap": "Willkommen"},
                                      {"box": "Ja"}])")});
        QVERIFY2(other.code == 0, qPrintable(other.err));
        QVERIFY2(other.err.contains(QStringLiteral("offline, the service cannot be reached")),
                 qPrintable(other.err));

        // Back: live again, without the note; the offline submission was not stored or sent later.
        QVERIFY(Start());
        const QString back = _Dir.filePath(QStringLiteral("back.png"));
        const Run again = Viewer({QStringLiteral("--screenshot"), back});
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QVERIFY(!again.err.contains(QStringLiteral("device's copy")));
        QCOMPARE(NotePixels(back), 0);
        QCOMPARE(SweepstakeRows(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2EOffline)
#include "tst_e2e_offline.moc"
