// The guest's language end to end: the crawl of the demo and of a client that speaks only English,
// each with a German and with an English device, shows no word of the app's own texts in the other
// language and no key in place of a text; distances carry the content language's decimal
// separator; with no connection the start-up error screen speaks the device's language. The
// device's preferred languages are the desktop's, LANGUAGE, unless --language names one. A second
// client (the demo under another app id) is crawled with --app-id.
#include "E2ESupport.h"

#include "Util/BuiltInTexts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Tavlo::Util::BuiltInTexts;

namespace {
const QString DemoDir = QStringLiteral(TAVLO_DEMO_DIR);

// The app's own texts in one language, each where it differs from the other language's, as the
// screen shows it: a whole text, or one line of it, with anything in place of its placeholders
// ("Gültig bis {0}" is "Gültig bis 31.05.2027"). The contents' own words are the client's and may
// well be of either language (a lake is "See", a feed is what it is).
QList<QRegularExpression> OwnTexts(const QString& language)
{
    static const QRegularExpression placeholder(QStringLiteral("\\\\\\{\\d\\\\\\}"));
    QList<QRegularExpression> texts;
    for (const Tavlo::Util::BuiltInText& row : BuiltInTexts::All()) {
        const bool german = language == BuiltInTexts::German;
        const QString own = QString::fromUtf8(german ? row.german : row.english);
        if (own == QString::fromUtf8(german ? row.english : row.german)) continue;
        QString pattern = QRegularExpression::escape(own);
        pattern.replace(placeholder, QStringLiteral(".+"));
        texts << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                    QRegularExpression::MultilineOption);
    }
    return texts;
}

// Every text the screens drew or name for a screen reader, and every box over them.
QStringList ScreenTexts(const QJsonObject& site)
{
    QStringList texts;
    for (const QJsonValue& screen : site.value(QStringLiteral("screens")).toArray()) {
        for (const QJsonValue& control : screen.toObject().value(QStringLiteral("controls")).toArray())
            for (const char* kind : {"texts", "names"}) // drawn, and said by a screen reader
                for (const QJsonValue& text : control.toObject().value(QLatin1String(kind)).toArray())
                    texts << text.toString();
        for (const QJsonValue& dialog : screen.toObject().value(QStringLiteral("dialogs")).toArray())
            texts << dialog.toString();
    }
    return texts;
}

QJsonObject ReadSite(const QString& dir)
{
    QFile file(QDir(dir).filePath(QStringLiteral("site.json")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool CopyFolder(const QString& from, const QString& to)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), from, to}) == 0;
}

// The demo as a client that speaks English only: its English contents and strings.
QString MakeEnglishClient(const QString& dir)
{
    if (!CopyFolder(DemoDir, dir)) return QStringLiteral("cannot copy the demo");
    QDir(dir + QStringLiteral("/contents/de")).removeRecursively();
    QFile::remove(dir + QStringLiteral("/strings/de.xml"));
    QDir(dir + QStringLiteral("/tools")).removeRecursively();
    QFile clientFile(dir + QStringLiteral("/client.json"));
    if (!clientFile.open(QIODevice::ReadWrite)) return QStringLiteral("no client.json");
    QJsonObject client = QJsonDocument::fromJson(clientFile.readAll()).object();
    client[QStringLiteral("defaultLanguage")] = QStringLiteral("en");
    QJsonArray languages;
    for (const QJsonValue& language : client.value(QStringLiteral("languages")).toArray())
        if (language.toObject().value(QStringLiteral("code")).toString() == u"en") languages.append(language);
    client[QStringLiteral("languages")] = languages;
    clientFile.resize(0);
    clientFile.write(QJsonDocument(client).toJson());
    return {};
}

// The demo as another client: app id 300, with its own greeting on the German start screen.
QString MakeSecondClient(const QString& dir)
{
    if (!CopyFolder(DemoDir, dir)) return QStringLiteral("cannot copy the demo");
    QDir(dir + QStringLiteral("/tools")).removeRecursively();
    QFile clientFile(dir + QStringLiteral("/client.json"));
    if (!clientFile.open(QIODevice::ReadWrite)) return QStringLiteral("no client.json");
    QJsonObject client = QJsonDocument::fromJson(clientFile.readAll()).object();
    client[QStringLiteral("appId")] = 300;
    clientFile.resize(0);
    clientFile.write(QJsonDocument(client).toJson());
    QFile start(dir + QStringLiteral("/contents/de/1.xml"));
    if (!start.open(QIODevice::ReadWrite)) return QStringLiteral("no start content");
    QByteArray xml = start.readAll();
    if (!xml.contains("Grüß Gott in Sonnwies!")) return QStringLiteral("the demo's greeting moved");
    xml.replace("Grüß Gott in Sonnwies!", "Grüß Gott in der Backstube!");
    start.resize(0);
    start.write(xml);
    return {};
}
} // namespace

class TestE2ELanguage : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QProcess _Demo, _English, _Second;
    QString _DemoWsdl, _EnglishWsdl, _SecondWsdl;

    QString Serve(QProcess& service, const QString& folder, const QString& name)
    {
        const QString db = _Dir.filePath(name + QStringLiteral(".db"));
        const QByteArray error = E2E::ImportFolder(folder, db);
        if (!error.isEmpty()) {
            qWarning() << error;
            return {};
        }
        const QString address = E2E::StartService(
            service, db, QStringLiteral("127.0.0.1:0"),
            {QStringLiteral("--weather-url"), QStringLiteral("/clients/245/feeds/forecast.json")});
        return address.isEmpty() ? QString() : address + QStringLiteral("/Service.asmx?WSDL");
    }

    // Runs the viewer with the device's preferred languages; its exit code and error output.
    static std::pair<int, QString> RunViewer(const QString& languages, const QStringList& arguments)
    {
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), languages);
        // Without a replayed walk no fix comes: the day-trip list waits 2 s for one, not 15.
        environment.insert(QStringLiteral("TAVLO_GPS_TIMEOUT_MS"), QStringLiteral("2000"));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN), arguments);
        if (!viewer.waitForFinished(240000)) {
            viewer.kill();
            viewer.waitForFinished();
            return {-1, QStringLiteral("the viewer did not finish")};
        }
        return {viewer.exitCode(), QString::fromUtf8(viewer.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_Dir.isValid());
        _DemoWsdl = Serve(_Demo, DemoDir, QStringLiteral("demo"));
        QVERIFY(!_DemoWsdl.isEmpty());
        const QString english = _Dir.filePath(QStringLiteral("english-client"));
        const QString error = MakeEnglishClient(english);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        _EnglishWsdl = Serve(_English, english, QStringLiteral("english"));
        QVERIFY(!_EnglishWsdl.isEmpty());
        const QString second = _Dir.filePath(QStringLiteral("second-client"));
        const QString secondError = MakeSecondClient(second);
        QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        _SecondWsdl = Serve(_Second, second, QStringLiteral("second"));
        QVERIFY(!_SecondWsdl.isEmpty());
    }
    void cleanupTestCase()
    {
        for (QProcess* service : {&_Demo, &_English, &_Second}) {
            service->terminate();
            if (!service->waitForFinished(5000)) service->kill();
        }
    }

    void crawlSpeaksOneLanguage_data()
    {
        QTest::addColumn<bool>("englishService");
        QTest::addColumn<QString>("device");  // LANGUAGE
        QTest::addColumn<QString>("content"); // the language the screens are in
        QTest::addColumn<QString>("chosen");  // --language; empty: none
        QTest::newRow("demo, German device") << false << "de_AT:de"
                                             << "de"
                                             << "";
        QTest::newRow("demo, English device") << false << "en_GB:en"
                                              << "en"
                                              << "";
        QTest::newRow("demo, German device, --language en") << false << "de_AT:de"
                                                            << "en"
                                                            << "en";
        QTest::newRow("demo, English device, --language de") << false << "en_GB:en"
                                                             << "de"
                                                             << "de";
        QTest::newRow("English client, German device") << true << "de_DE:de"
                                                       << "en"
                                                       << "";
        QTest::newRow("English client, English device") << true << "en_US:en"
                                                        << "en"
                                                        << "";
    }
    void crawlSpeaksOneLanguage()
    {
        QFETCH(bool, englishService);
        QFETCH(QString, device);
        QFETCH(QString, content);
        QFETCH(QString, chosen);
        const QString out =
            _Dir.filePath(QString::fromLatin1(QTest::currentDataTag())
                              .replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), "-"));
        QStringList arguments{QStringLiteral("--wsdl"),  englishService ? _EnglishWsdl : _DemoWsdl,
                              QStringLiteral("--crawl"), out,
                              QStringLiteral("--nmea"),  DemoDir + QStringLiteral("/gps/walk.nmea")};
        if (!chosen.isEmpty()) arguments << QStringLiteral("--language") << chosen;
        const auto [code, err] = RunViewer(device, arguments);
        QVERIFY2(code == 0, qPrintable(err));
        const QJsonObject site = ReadSite(out);
        QVERIFY(site.value(QStringLiteral("screens")).toArray().size() > 20);
        const QStringList texts = ScreenTexts(site);
        QVERIFY(texts.size() > 100);

        const QList<QRegularExpression> foreign =
            OwnTexts(content == BuiltInTexts::German ? BuiltInTexts::English : BuiltInTexts::German);
        QVERIFY(foreign.size() > 50);
        // A key in place of a text: a client's table and the app's both lack it.
        static const QRegularExpression marker(QStringLiteral("\\[[A-Za-z]+_\\w+\\]"));
        QStringList faults;
        for (const QString& text : texts) {
            for (const QRegularExpression& other : foreign)
                if (other.match(text).hasMatch())
                    faults << QStringLiteral("%1 (%2)").arg(text, other.pattern());
            if (marker.match(text).hasMatch()) faults << text;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // ... and its own language's texts are there: captions, buttons, conditions, validity.
        int own = 0;
        for (const QRegularExpression& mine : OwnTexts(content))
            own += int(std::any_of(texts.begin(), texts.end(),
                                   [&](const QString& t) { return mine.match(t).hasMatch(); }));
        QVERIFY2(own >= 10, qPrintable(QString::number(own)));

        // The day trips' distances under 10 km carry one decimal, in the content's form.
        static const QRegularExpression decimal(QStringLiteral("^\\(\\d([.,])\\d km\\)$"));
        int distances = 0;
        for (const QString& text : texts)
            if (const auto m = decimal.match(text); m.hasMatch()) {
                QCOMPARE(m.captured(1),
                         content == BuiltInTexts::German ? QStringLiteral(",") : QStringLiteral("."));
                ++distances;
            }
        QVERIFY(distances > 0);
    }

    void secondClientWithAppId()
    {
        // The build asks for the demo's app id; a development run names the other client.
        const QString out = _Dir.filePath(QStringLiteral("second-crawl"));
        const auto [code, err] = RunViewer(QStringLiteral("de_DE:de"),
                                           {QStringLiteral("--wsdl"), _SecondWsdl, QStringLiteral("--crawl"),
                                            out, QStringLiteral("--app-id"), QStringLiteral("300")});
        QVERIFY2(code == 0, qPrintable(err));
        const QJsonObject site = ReadSite(out);
        QVERIFY(site.value(QStringLiteral("screens")).toArray().size() > 20);
        QVERIFY(ScreenTexts(site).contains(QStringLiteral("Grüß Gott in der Backstube!")));
    }

    void errorScreenSpeaksTheDeviceLanguage_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("language");
        QTest::newRow("German device") << "de_CH:de"
                                       << "de";
        QTest::newRow("English device") << "en_US:en"
                                        << "en";
        QTest::newRow("other device: English") << "fr_FR:fr"
                                               << "en";
    }
    void errorScreenSpeaksTheDeviceLanguage()
    {
        QFETCH(QString, device);
        QFETCH(QString, language);
        // Nothing listens there: no table ever arrives.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(probe.serverPort());
        probe.close();
        const QString out =
            _Dir.filePath(QStringLiteral("error-") + language + QString::number(qHash(device)));
        const auto [code, err] =
            RunViewer(device, {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--crawl"), out});
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("ServiceError")), qPrintable(err));
        QStringList shown;
        for (const QJsonValue& text : ReadSite(out).value(QStringLiteral("errorScreen")).toArray())
            shown << text.toString();
        const QStringList expected{BuiltInTexts::Text(u"Error_RetryRequest", language),
                                   BuiltInTexts::Text(u"Dialog_Retry", language),
                                   BuiltInTexts::Text(u"Dialog_Exit", language)};
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TestE2ELanguage)
#include "tst_e2e_language.moc"
