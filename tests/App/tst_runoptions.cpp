// The development options of tavlo-viewer: the client (--app-id) and the language (--language),
// with the values each takes and refuses.
#include "App/Harness/ViewerRunOptions.h"

#include <QTest>

using Tavlo::App::ViewerRunOptions;

// One data-driven test: each row holds the arguments after the program name and what Parse must
// make of them. An expected appId of -1 marks a refusal; other rows compare both values.
class RunOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void clientAndLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("appId");        // expected; -1: refused
        QTest::addColumn<QString>("language"); // expected
        // Without options, Parse succeeds with app id 0 and an empty language, although 0 given
        // explicitly is refused below.
        QTest::newRow("neither") << QStringList{} << 0 << "";
        QTest::newRow("app id 300") << QStringList{"--app-id", "300"} << 300 << "";
        QTest::newRow("app id 1") << QStringList{"--app-id", "1"} << 1 << "";
        QTest::newRow("app id 0") << QStringList{"--app-id", "0"} << -1 << "";
        QTest::newRow("app id negative") << QStringList{"--app-id", "-4"} << -1 << "";
        QTest::newRow("app id not a number") << QStringList{"--app-id", "bakery"} << -1 << "";
        // One more than 2147483647, the largest value of a 32-bit int.
        QTest::newRow("app id too large") << QStringList{"--app-id", "2147483648"} << -1 << "";
        QTest::newRow("English") << QStringList{"--language", "en"} << 0 << "en";
        QTest::newRow("German, upper case") << QStringList{"--language", "DE"} << 0 << "de";
        QTest::newRow("French") << QStringList{"--language", "fr"} << -1 << "";
        // Refused although it begins with an accepted language: the whole value has to match.
        QTest::newRow("a locale") << QStringList{"--language", "de_AT"} << -1 << "";
    }
    void clientAndLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, appId);
        QFETCH(QString, language);
        QString error, help;
        const auto options = ViewerRunOptions::Parse(QStringList{"tavlo-viewer"} + arguments, &error, &help);
        // The error must begin with the option at fault, such as "--app-id". The return keeps the
        // comparisons below from reading options that hold no value.
        if (appId < 0) {
            QVERIFY(!options);
            QVERIFY(error.startsWith(arguments.first()));
            return;
        }
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->appId, appId);
        QCOMPARE(options->language, language);
    }
};

QTEST_GUILESS_MAIN(RunOptionsTest)
#include "tst_runoptions.moc"
