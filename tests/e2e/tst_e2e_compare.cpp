// The crawl's comparison with an earlier crawl, against the real service: a small client made
// from the demo (a start menu with two entries, one of them leading on), crawled twice unchanged
// (exit 0, nothing in the report but the summary), then edited (a changed text, a picture moved
// up, a menu entry and its screen removed) and crawled again (exit 3, each difference in the
// report, the pictures inside it). The accessibility list of the crawl holds nothing but the
// client's colours.
#include "E2ESupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString DemoDir = QStringLiteral(TAVLO_DEMO_DIR);

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

bool Write(const QString& file, const QByteArray& text)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray StartMenu(bool withNewsletter)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<Content contentId=\"1\" title=\"Hotel Glimmerhorn\">\n"
                     "  <Text header=\"Gr\xc3\xbc\xc3\x9f Gott!\">Sch\xc3\xb6n, dass Sie da sind.</Text>\n"
                     "  <MenuButton contentId=\"30\" label=\"Restaurant Zirbenstube\" icon=\"1203\" />\n";
    if (withNewsletter) xml += "  <MenuButton contentId=\"65\" label=\"Newsletter\" icon=\"1211\" />\n";
    return xml + "</Content>\n";
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};
} // namespace

class TestE2ECompare : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;

    QString Folder(const QString& name) const { return _Dir.filePath(name); }

    // Imports the folder, serves it and crawls it into out (with more options of the viewer).
    Run Crawl(const QString& folder, const QString& out, const QStringList& options = {})
    {
        Run run;
        const QString db = folder + QStringLiteral(".db");
        QFile::remove(db);
        const QByteArray imported = E2E::ImportFolder(folder, db);
        if (!imported.isEmpty()) {
            run.err = QString::fromUtf8(imported);
            return run;
        }
        QProcess service;
        const QString address = E2E::StartService(service, db, QStringLiteral("127.0.0.1:0"));
        if (address.isEmpty()) {
            run.err = QStringLiteral("the service did not start");
            return run;
        }
        QProcess viewer;
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     QStringList{QStringLiteral("--wsdl"), address + QStringLiteral("/Service.asmx?WSDL"),
                                 QStringLiteral("--crawl"), out} +
                         options);
        if (viewer.waitForFinished(120000)) run.code = viewer.exitCode();
        run.out = QString::fromUtf8(viewer.readAllStandardOutput());
        run.err = QString::fromUtf8(viewer.readAllStandardError());
        service.terminate();
        if (!service.waitForFinished(5000)) service.kill();
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_Dir.isValid());
        const QString before = Folder(QStringLiteral("before")), after = Folder(QStringLiteral("after"));
        QVERIFY(CopyFolder(DemoDir, before));
        for (const char* language : {"de", "en"})
            QVERIFY(Write(QStringLiteral("%1/contents/%2/1.xml").arg(before, QLatin1String(language)),
                          StartMenu(true)));
        QVERIFY(CopyFolder(before, after));
        // The edits: the restaurant's header says something else and its picture moves to the
        // top; the newsletter's entry goes, and its screen with it.
        for (const char* language : {"de", "en"})
            QVERIFY(Write(QStringLiteral("%1/contents/%2/1.xml").arg(after, QLatin1String(language)),
                          StartMenu(false)));
        const QString restaurant = after + QStringLiteral("/contents/de/30.xml");
        QByteArray xml = Read(restaurant);
        QVERIFY(xml.contains("header=\"Restaurant Zirbenstube\"") &&
                xml.contains("  <Image id=\"1404\" />\n"));
        xml.replace("header=\"Restaurant Zirbenstube\"", "header=\"Unsere Zirbenstube\"");
        xml.replace("  <Image id=\"1404\" />\n", "");
        xml.insert(int(xml.indexOf("  <Text header=")), "  <Image id=\"1404\" />\n");
        QVERIFY(Write(restaurant, xml));
    }

    void unchangedCrawlExitsZero()
    {
        const QString first = Folder(QStringLiteral("crawl-1")), second = Folder(QStringLiteral("crawl-2"));
        Run run = Crawl(Folder(QStringLiteral("before")), first);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Every finding is one of the client's colours: the app's own looks pass.
        const QJsonObject site =
            QJsonDocument::fromJson(Read(QDir(first).filePath(QStringLiteral("site.json")))).object();
        QVERIFY(site.value(QStringLiteral("accessibility")).isArray());
        for (const QJsonValue& finding : site.value(QStringLiteral("accessibility")).toArray())
            QVERIFY2(finding.toObject().value(QStringLiteral("check")).toString() == u"contrast",
                     QJsonDocument(finding.toObject()).toJson().constData());

        run = Crawl(Folder(QStringLiteral("before")), second, {QStringLiteral("--compare"), first});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(QStringLiteral("0 added, 0 removed, 0 changed, 4 unchanged")),
                 qPrintable(run.out));
        const QString report = QString::fromUtf8(Read(QDir(second).filePath(QStringLiteral("report.html"))));
        QVERIFY(report.contains(QStringLiteral("0 added, 0 removed, 0 changed, 4 unchanged")));
        QVERIFY(!report.contains(QStringLiteral("<h2 class=\"changed\">")));
    }

    void changesAreReported()
    {
        const QString first = Folder(QStringLiteral("crawl-1")), out = Folder(QStringLiteral("crawl-edited"));
        QVERIFY(QFile::exists(QDir(first).filePath(QStringLiteral("site.json"))));
        const Run run = Crawl(Folder(QStringLiteral("after")), out, {QStringLiteral("--compare"), first});
        QVERIFY2(run.code == 3, qPrintable(run.out + run.err));
        // The start menu lost an entry, the restaurant changed, its weekly menu did not.
        QVERIFY2(run.out.contains(QStringLiteral("0 added, 1 removed, 2 changed, 1 unchanged")),
                 qPrintable(run.out));
        const QString report = QString::fromUtf8(Read(QDir(out).filePath(QStringLiteral("report.html"))));
        QVERIFY(report.contains(
            QStringLiteral("<h2 class=\"removed\">Removed: Newsletter (content 65, path 1 &rarr; 65)")));
        QVERIFY(report.contains(
            QStringLiteral("<h2 class=\"changed\">Changed: Zirbenstube (content 30, path 1 &rarr; 30)")));
        QVERIFY(report.contains(
            QStringLiteral("<h2 class=\"changed\">Changed: Hotel Glimmerhorn (content 1, path 1)")));
        QVERIFY(!report.contains(QStringLiteral("(content 31,")));
        QVERIFY(report.contains(QStringLiteral("&minus; TextControl text: Restaurant Zirbenstube")));
        QVERIFY(report.contains(QStringLiteral("+ TextControl text: Unsere Zirbenstube")));
        QVERIFY(report.contains(QStringLiteral("&minus; MenuButtonControl text: Newsletter")));
        // The picture is the same one, drawn elsewhere.
        static const QRegularExpression moved(
            QStringLiteral("&minus; ImageControl picture: (\\S+) at \\d+,(\\d+)[^<]*</li>.*?\\+ ImageControl "
                           "picture: \\1 at \\d+,(\\d+)"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = moved.match(report);
        QVERIFY2(m.hasMatch(), qPrintable(report.left(200)));
        QVERIFY2(m.captured(3).toInt() < m.captured(2).toInt(), qPrintable(m.captured(0)));
        // Before, after and the marked changes of both changed screens, the removed one's
        // picture: all inside the file.
        QCOMPARE(report.count(QStringLiteral("src=\"data:image/png;base64,")), 7);
        QVERIFY(!report.contains(QStringLiteral("http://")));
    }

    void compareNeedsAnEarlierCrawl()
    {
        QProcess viewer;
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     {QStringLiteral("--crawl"), Folder(QStringLiteral("x")), QStringLiteral("--compare"),
                      Folder(QStringLiteral("none"))});
        QVERIFY(viewer.waitForFinished(30000));
        QCOMPARE(viewer.exitCode(), 2);
        QVERIFY(viewer.readAllStandardError().contains("no crawl in"));
    }
};

QTEST_GUILESS_MAIN(TestE2ECompare)
#include "tst_e2e_compare.moc"
