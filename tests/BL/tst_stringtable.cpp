// The string table: the built-in German and English texts and the choice between them, lookups with and
// without the "[key]" marker, replacement by the service's table, numbers in the texts' language and the
// table request.
#include "App/Language/English.h"
#include "App/Language/German.h"
#include "BL/AppStringTableManager.h"
#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Util/BuiltInTexts.h"
#include "Util/Xml.h"

#include <QtTest>

using namespace Tavlo;
using BL::AppStringTableManager;

namespace {
// A table answer as the service writes it; entries may lack "value".
ServiceAccess::TransferDataPtr TableAnswer(const char* xml)
{
    // The answer is built by parsing XML rather than filled in directly, so missing values and
    // repeated keys reach the manager just as the record's own parser leaves them.
    auto answer = std::make_shared<ServiceAccess::StringTableResponse>();
    answer->FromXML(Util::XmlElement::Parse(QByteArray(xml)));
    return answer;
}

// Hands out the shared instance, not a fresh one, with German as its built-in table. It counts on
// init() having cleared what an earlier test installed.
AppStringTableManager& WithGerman()
{
    AppStringTableManager& manager = AppStringTableManager::Instance();
    manager.InitialStringTable(App::German());
    return manager;
}
} // namespace

// The tests share process-wide instances and start with no table installed; those that need German
// texts call WithGerman() first.
class TestStringTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. Without it a service table
    // from one row would answer the lookups of the next, and requests left in the Controller would
    // upset the count in tableRequest().
    void init()
    {
        AppStringTableManager::ResetForTest();
        BL::Controller::ResetForTest();
    }

    void germanTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << "Dialog_Yes"
                             << "Ja";
        QTest::newRow("no") << "Dialog_No"
                            << "Nein";
        QTest::newRow("ok") << "Dialog_OK"
                            << "OK";
        QTest::newRow("retry") << "Dialog_Retry"
                               << "Wiederholen";
        QTest::newRow("exit") << "Dialog_Exit"
                              << "Beenden";
        QTest::newRow("update") << "Dialog_Update"
                                << "Update";
        QTest::newRow("retry request") << "Error_RetryRequest"
                                       << "Verbindung ist fehlgeschlagen. Anfrage wiederholen?";
        // The two escapes are the UTF-8 bytes of "ü". A hex escape runs on for as long as hex
        // digits follow, and the "g" ends this one in time.
        QTest::newRow("old version") << "Error_OldVersion"
                                     << QString::fromUtf8("Ein Update ist verf\xC3\xBCgbar.");
    }

    void germanTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(WithGerman().GetString(key), text);
    }

    // The keys are distinct, each table has as many entries as there are keys, and each key is
    // found in both. Together this leaves no room for an extra entry that only one language
    // carries.
    void bothTablesHoldEveryKey()
    {
        const Util::StringObject german = App::German().GetStringTables();
        const Util::StringObject english = App::English().GetStringTables();
        const QStringList keys = Util::BuiltInTexts::Keys();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()); // no key twice
        QCOMPARE(german.Count(), keys.size());
        QCOMPARE(english.Count(), keys.size());
        for (const QString& key : keys) {
            // value_or() turns a missing entry into an empty text, so a single check catches both
            // missing and blank ones, and the message names the key.
            QVERIFY2(!german.Value(key).value_or(QString()).trimmed().isEmpty(), qPrintable(key));
            QVERIFY2(!english.Value(key).value_or(QString()).trimmed().isEmpty(), qPrintable(key));
        }
        // The fixed English words of the forms.
        QCOMPARE(*english.Value(QStringLiteral("Error_Sweepstake_Required")), QStringLiteral("required"));
        QCOMPARE(*english.Value(QStringLiteral("Error_Sweepstake_WrongEmail")),
                 QStringLiteral("Wrong Email Format"));
        QCOMPARE(*english.Value(QStringLiteral("Label_Twitter_WrongPin")), QStringLiteral("Wrong PIN"));
    }

    // The preferred languages are taken in order, compared without region or letter case, and the
    // first one the app carries wins. {"fr-FR", "de-DE"} passes over "fr" and gives "de"; a list
    // with no match, or an empty one, gives "en".
    void deviceLanguageChoosesTable_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::newRow("de-AT") << QStringList{"de-AT", "en-US"} << "de";
        QTest::newRow("de_CH, as the environment writes it") << QStringList{"de_CH"} << "de";
        QTest::newRow("DE alone") << QStringList{"DE"} << "de";
        QTest::newRow("English first") << QStringList{"en-US", "de-DE"} << "en";
        QTest::newRow("first carried language wins") << QStringList{"fr-FR", "de-DE"} << "de";
        QTest::newRow("nothing carried") << QStringList{"fr-FR", "it"} << "en";
        // Guards against matching by prefix: the whole language code has to be "de".
        QTest::newRow("three-letter code starting with de") << QStringList{"del"} << "en";
        QTest::newRow("none") << QStringList{} << "en";
    }
    void deviceLanguageChoosesTable()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        // The language's name and the table itself come from two separate functions, so both get
        // the same list and have to agree.
        QCOMPARE(Util::BuiltInTexts::LanguageFor(preferred), language);
        const Util::StringObject table = App::BuiltInLanguageFor(preferred)->GetStringTables();
        // "Dialog_Yes" reads differently in the two languages, so this one text tells which table
        // was chosen.
        QCOMPARE(*table.Value(QStringLiteral("Dialog_Yes")),
                 language == u"de" ? QString("Ja") : QString("Yes"));
    }

    void lookups()
    {
        // Taken without WithGerman(), because the first three checks need a manager with no table.
        // For the same missing key GetString() gives the marker, ReadString() a null string and
        // ReadNonBlank() the English text.
        AppStringTableManager& manager = AppStringTableManager::Instance();
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("[Dialog_Yes]"));
        QVERIFY(manager.ReadString(QStringLiteral("Dialog_Yes")).isNull());
        // A message that must say something says it in English before any table is installed.
        QCOMPARE(manager.ReadNonBlank(QStringLiteral("Dialog_Yes")), QStringLiteral("Yes"));
        manager.InitialStringTable(App::German());
        // The date pattern is itself an entry and comes back unapplied; GetDateString() is what
        // fills it in.
        QCOMPARE(manager.GetString(QStringLiteral("Format_Date")), QStringLiteral("DD.MM.YYYY"));
        QCOMPARE(manager.GetString(QStringLiteral("Label_NotRead")), QStringLiteral("[Label_NotRead]"));
        QVERIFY(manager.ReadString(QStringLiteral("Label_NotRead")).isNull());
        QCOMPARE(manager.ReadString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
        // The marker shows the key that was looked up: the code with "WeatherCode_" before it. The
        // built-in table has no entry for "32", but the service's table in the next test brings
        // one.
        QCOMPARE(manager.GetWeatherString(QStringLiteral("32")), QStringLiteral("[WeatherCode_32]"));
        QCOMPARE(manager.GetWeatherString(QStringLiteral("fog")), QStringLiteral("Nebel"));
    }

    void serviceTableReplacesWhole()
    {
        AppStringTableManager& manager = WithGerman();
        // The answer carries a LoadedLanguageId but no "Format_Language" entry, and the id alone
        // does not change the language of the fallback: "Dialog_No" becomes the service's "No"
        // while the absent "Dialog_Yes" stays "Ja".
        manager.HandleResponse(TableAnswer("<StringTableResponse LoadedLanguageId=\"2\">"
                                           "<String key=\"Dialog_No\" value=\"No\"/>"
                                           "<String key=\"WeatherCode_32\" value=\"Sunny\"/>"
                                           "<String key=\"NoValue\"/>"
                                           "<String key=\"Empty\" value=\"\"/>"
                                           "<String key=\"Twice\" value=\"first\"/>"
                                           "<String key=\"Twice\" value=\"second\"/>"
                                           "<String key=\"Format_Date\" value=\"DD.MM.YYYY\"/>"
                                           "</StringTableResponse>"));
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_No")), QStringLiteral("No"));
        // A text the service's table lacks comes from the built-in table.
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
        QCOMPARE(manager.ReadString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
        // An entry without a value is missing; an empty value is a text.
        QCOMPARE(manager.GetString(QStringLiteral("NoValue")), QStringLiteral("[NoValue]"));
        QVERIFY(manager.ReadString(QStringLiteral("NoValue")).isNull());
        QCOMPARE(manager.GetString(QStringLiteral("Empty")), QString(""));
        // The comparison above would also pass for a null string, since Qt treats null and empty
        // as equal. Only isNull() tells an empty text from a missing one.
        QVERIFY(!manager.ReadString(QStringLiteral("Empty")).isNull());
        // Of two entries with the same key, the later one counts.
        QCOMPARE(manager.GetString(QStringLiteral("Twice")), QStringLiteral("second"));
        QCOMPARE(manager.GetWeatherString(QStringLiteral("32")), QStringLiteral("Sunny"));
        // With "DD.MM.YYYY" the 11th of September 2012 becomes "11.09.2012": day first, month
        // padded to two digits. The late hour must neither show nor move the date.
        QCOMPARE(manager.GetDateString(QDateTime(QDate(2012, 9, 11), QTime(23, 30))),
                 QStringLiteral("11.09.2012"));
    }

    // The table's "Format_Language" entry decides two things, the built-in texts that fill its
    // gaps and the decimal sign of numbers. A region is ignored, so "en-GB" behaves as "en" does.
    void serviceTableNamesItsLanguage_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("yes");      // a text the table lacks
        QTest::addColumn<QString>("required"); // a mark the table leaves blank
        QTest::addColumn<QString>("distance");
        QTest::newRow("English table") << R"(<String key="Format_Language" value="en"/>)"
                                       << "Yes"
                                       << "required"
                                       << "1.6";
        QTest::newRow("English of a region") << R"(<String key="Format_Language" value="en-GB"/>)"
                                             << "Yes"
                                             << "required"
                                             << "1.6";
        QTest::newRow("German table") << R"(<String key="Format_Language" value="de"/>)"
                                      << "Ja"
                                      << "Pflichtfeld"
                                      << "1,6";
        // A language the app does not carry: its numbers, the device's built-in texts.
        QTest::newRow("French table") << R"(<String key="Format_Language" value="fr"/>)"
                                      << "Ja"
                                      << "Pflichtfeld"
                                      << "1,6";
        QTest::newRow("no language named: the device's") << ""
                                                         << "Ja"
                                                         << "Pflichtfeld"
                                                         << "1,6";
    }
    void serviceTableNamesItsLanguage()
    {
        QFETCH(QString, entries);
        QFETCH(QString, yes);
        QFETCH(QString, required);
        QFETCH(QString, distance);
        AppStringTableManager& manager = WithGerman(); // a German device
        // Each row's table leaves out "Dialog_Yes" and sends the required mark as a single space,
        // so both ways of needing a built-in text are tried. The bytes are kept in a named
        // variable because constData() points into them.
        const QByteArray xml =
            ("<StringTableResponse>" + entries +
             R"(<String key="Error_Sweepstake_Required" value=" "/></StringTableResponse>)")
                .toUtf8();
        manager.HandleResponse(TableAnswer(xml.constData()));
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), yes);
        // A value of only spaces counts as missing for ReadNonBlank(), which then takes the
        // built-in text. ReadString() is less strict and accepts even an empty value as a text.
        QCOMPARE(manager.ReadNonBlank(QStringLiteral("Error_Sweepstake_Required")), required);
        QCOMPARE(manager.FormatNumber(1.6), distance);
        // A whole number is written without decimals, so it looks the same in every language here.
        QCOMPARE(manager.FormatNumber(13), QStringLiteral("13"));
    }

    void numbersWithoutTable()
    {
        // Before any table is installed numbers are written the English way, in line with the
        // English texts that ReadNonBlank() gives in that state.
        QCOMPARE(AppStringTableManager::Instance().FormatNumber(2.4), QStringLiteral("2.4"));
    }

    void otherRecordKindIgnored()
    {
        AppStringTableManager& manager = WithGerman();
        auto settings = std::make_shared<ServiceAccess::SettingsResponse>();
        // The setting deliberately uses the key of a text. If the manager took entries from any
        // kind of record, "Ja" would turn into "Yes".
        settings->AddSetting(QStringLiteral("Dialog_Yes"), QStringLiteral("Yes"));
        manager.HandleResponse(settings);
        // A null answer must leave the table as it was, too; the one check below covers both
        // calls.
        manager.HandleResponse(nullptr);
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
    }

    // A language id of -1 stands for none and leaves the attribute out, while 0 is a real id and
    // is sent, so a plain test for non-zero would be wrong. The ids are doubles but appear in the
    // XML without decimals, 245.0 as "245".
    void tableRequest_data()
    {
        QTest::addColumn<double>("appId");
        QTest::addColumn<double>("languageId");
        QTest::addColumn<QString>("xml");
        QTest::newRow("app only") << 245.0 << -1.0
                                  << "<AppStringTableRequest AppId=\"245\" RequestId=\"1\"/>";
        QTest::newRow("language 2")
            << 245.0 << 2.0 << "<AppStringTableRequest AppId=\"245\" LanguageId=\"2\" RequestId=\"1\"/>";
        QTest::newRow("language 0")
            << 245.0 << 0.0 << "<AppStringTableRequest AppId=\"245\" LanguageId=\"0\" RequestId=\"1\"/>";
    }

    void tableRequest()
    {
        QFETCH(double, appId);
        QFETCH(double, languageId);
        QFETCH(QString, xml);
        // The manager puts its request into the Controller's batch, so the test opens a batch
        // first and then reads the request from there.
        BL::Controller::Instance().InitializeRequest();
        AppStringTableManager::Instance().AddStringTableRequest(appId, languageId);
        const auto& batch = BL::Controller::Instance().RequestList();
        // A failed comparison leaves the test function, so At(0) below is reached only when the
        // batch holds exactly one request.
        QCOMPARE(batch.Count(), 1);
        QVERIFY(std::dynamic_pointer_cast<ServiceAccess::AppStringTableRequest>(batch.At(0)));
        // The XML is compared as one text, so the order of the attributes matters as well as their
        // values.
        QCOMPARE(batch.At(0)->ToXML().ToString(), xml);
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
