// Edits seen at once: the service watches a copy of the demo (serve --watch); a menu icon redrawn
// between two screenshots of the same device (one disk cache) is the new one in the second.
#include "E2EPictures.h"
#include "E2ESupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Pure red pixels where the first menu entry's icon is drawn.
int RedInFirstIcon(const QString& file)
{
    // The region is 120 by 70 screenshot pixels, 8400 in all. The strict limits leave out edge
    // pixels blended with the background.
    return E2E::CountPixels(file, QRect(0, 190, 120, 70),
                            [](const QColor& c) { return c.red() > 230 && c.green() < 30 && c.blue() < 30; });
}
} // namespace

class TestE2EEdits : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;

    int Screenshot(const QString& wsdl, const QString& file)
    {
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE:de"));
        // Both screenshots share these folders, so the second run starts with what the first one
        // cached. With a fresh cache it could not show that an outdated icon gets replaced.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), _Dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _Dir.filePath(QStringLiteral("data")));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--screenshot"), file});
        if (!viewer.waitForFinished(120000)) viewer.kill();
        return viewer.exitCode();
    }

private slots:
    void redrawnPictureIsSeenAtOnce()
    {
        QVERIFY(_Dir.isValid());
        const QString folder = _Dir.filePath(QStringLiteral("client"));
        // The test overwrites a picture later, so it works on a copy. The target must not exist
        // yet, or cp would put the demo in a subfolder of it.
        QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-R"), QStringLiteral(TAVLO_DEMO_DIR), folder}),
                 0);
        QProcess service;
        // Port 0 lets the system pick a free port, so the address is known only from what
        // StartService returns.
        const QString address =
            E2E::StartService(service, _Dir.filePath(QStringLiteral("demo.db")),
                              QStringLiteral("127.0.0.1:0"), {QStringLiteral("--watch"), folder});
        QVERIFY(!address.isEmpty());
        const QString wsdl = address + QStringLiteral("/Service.asmx?WSDL");
        QString log;
        const auto imports = [&] {
            // Each read empties the buffer, so the text is gathered in log and counted as a whole.
            // A message split over two reads is still found.
            log += QString::fromUtf8(service.readAllStandardError());
            return log.count(QStringLiteral("watch: imported app 245"));
        };
        QTRY_COMPARE_WITH_TIMEOUT(imports(), 1, 10000);

        const QString before = _Dir.filePath(QStringLiteral("before.png"));
        QCOMPARE(Screenshot(wsdl, before), 0);
        // Without this zero, red found later would not prove that the picture changed.
        QCOMPARE(RedInFirstIcon(before), 0);

        QImage red(96, 96, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + QStringLiteral("/images/1201.png")));
        // The count is cumulative: 2 means one more import since the first screenshot.
        QTRY_COMPARE_WITH_TIMEOUT(imports(), 2, 10000);

        const QString after = _Dir.filePath(QStringLiteral("after.png"));
        QCOMPARE(Screenshot(wsdl, after), 0);
        QVERIFY2(RedInFirstIcon(after) > 500, qPrintable(QString::number(RedInFirstIcon(after))));
        service.terminate();
        if (!service.waitForFinished(5000)) service.kill();
    }
};

QTEST_GUILESS_MAIN(TestE2EEdits)
#include "tst_e2e_edits.moc"
