// The string table: the built-in German texts, lookups with and without the "[key]" marker, replacement by
// the service's table and the table request.
#include "App/Language/German.h"
#include "BL/AppStringTableManager.h"
#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Util/Xml.h"

#include <QtTest>

using namespace Tavlo;
using BL::AppStringTableManager;

namespace {
// A table answer as the service writes it; entries may lack "value".
ServiceAccess::TransferDataPtr TableAnswer(const char* xml)
{
    // Goes through the same FromXML parsing as a real answer and returns the base pointer that
    // HandleResponse takes, so the manager has to find out the record kind itself.
    auto answer = std::make_shared<ServiceAccess::StringTableResponse>();
    answer->FromXML(Util::XmlElement::Parse(QByteArray(xml)));
    return answer;
}

// Loads the German texts into the shared manager and returns it. Since init() has reset the
// manager, a test starting here sees the built-in texts and nothing left by an earlier test.
AppStringTableManager& WithGerman()
{
    AppStringTableManager& manager = AppStringTableManager::Instance();
    manager.InitialStringTable(App::German());
    return manager;
}
} // namespace

class TestStringTable : public QObject
{
    Q_OBJECT

private slots:
    // The controller is reset too because tableRequest expects its request to be numbered 1.
    void init()
    {
        AppStringTableManager::ResetForTest();
        BL::Controller::ResetForTest();
    }

    // One row for each built-in text. The eight rows match the count checked in germanTable, so a
    // text added to the table without a row here makes that test fail.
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
        // The umlaut is given as its two UTF-8 bytes, C3 BC, and decoded explicitly, which keeps
        // the source plain ASCII. The escape ends at the "g" because that is not a hex digit.
        QTest::newRow("old version") << "Error_OldVersion"
                                     << QString::fromUtf8("Ein Update ist verf\xC3\xBCgbar.");
    }

    void germanTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(App::German().GetStringTables().Count(), 8);
        QCOMPARE(WithGerman().GetString(key), text);
    }

    void lookups()
    {
        // No table has been loaded yet, so even a key that German knows comes back in its marker
        // form.
        AppStringTableManager& manager = AppStringTableManager::Instance();
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("[Dialog_Yes]"));
        manager.InitialStringTable(App::German());
        QCOMPARE(manager.GetString(QStringLiteral("Format_Date")), QStringLiteral("[Format_Date]"));
        // ReadString reports a missing key as a null string where GetString would return the
        // marker, so a caller can tell missing from present.
        QVERIFY(manager.ReadString(QStringLiteral("Format_Date")).isNull());
        QCOMPARE(manager.ReadString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
        // The weather lookup puts "WeatherCode_" in front of the code and then behaves like
        // GetString, marker included.
        QCOMPARE(manager.GetWeatherString(QStringLiteral("32")), QStringLiteral("[WeatherCode_32]"));
    }

    void serviceTableReplacesWhole()
    {
        AppStringTableManager& manager = WithGerman();
        // The answer mixes ordinary entries with the edge cases: no value, an empty value, a key
        // given twice and a date format.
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
        // German texts the service's table lacks are gone.
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("[Dialog_Yes]"));
        QVERIFY(manager.ReadString(QStringLiteral("Dialog_Yes")).isNull());
        // An entry without a value is missing; an empty value is a text.
        QCOMPARE(manager.GetString(QStringLiteral("NoValue")), QStringLiteral("[NoValue]"));
        QVERIFY(manager.ReadString(QStringLiteral("NoValue")).isNull());
        QCOMPARE(manager.GetString(QStringLiteral("Empty")), QString(""));
        // QCOMPARE treats null and empty strings as equal, so this separate check is what proves
        // that an empty text differs from a missing one.
        QVERIFY(!manager.ReadString(QStringLiteral("Empty")).isNull());
        // When a key occurs twice, the later entry wins.
        QCOMPARE(manager.GetString(QStringLiteral("Twice")), QStringLiteral("second"));
        QCOMPARE(manager.GetWeatherString(QStringLiteral("32")), QStringLiteral("Sunny"));
        // The date is formatted by the table's own Format_Date entry: 11 September 2012 with
        // DD.MM.YYYY gives 11.09.2012. The late hour, 23:30, must not move it to another day.
        QCOMPARE(manager.GetDateString(QDateTime(QDate(2012, 9, 11), QTime(23, 30))),
                 QStringLiteral("11.09.2012"));
    }

    void otherRecordKindIgnored()
    {
        AppStringTableManager& manager = WithGerman();
        // A settings record that carries a key the string table also has. If the manager went by
        // content instead of record type, "Ja" would turn into "Yes".
        auto settings = std::make_shared<ServiceAccess::SettingsResponse>();
        settings->AddSetting(QStringLiteral("Dialog_Yes"), QStringLiteral("Yes"));
        manager.HandleResponse(settings);
        // A null answer must leave the table as it is, just like a record of another kind.
        manager.HandleResponse(nullptr);
        QCOMPARE(manager.GetString(QStringLiteral("Dialog_Yes")), QStringLiteral("Ja"));
    }

    void tableRequest_data()
    {
        QTest::addColumn<double>("appId");
        QTest::addColumn<double>("languageId");
        QTest::addColumn<QString>("xml");
        // A language id of -1 means none was chosen and leaves the attribute out, while 0 is an
        // ordinary id and is written, as the last row shows.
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
        // Opens the batch that the manager's request is added to. Nothing is sent, so the test
        // needs no server and reads the queued request straight from the controller.
        BL::Controller::Instance().InitializeRequest();
        AppStringTableManager::Instance().AddStringTableRequest(appId, languageId);
        const auto& batch = BL::Controller::Instance().RequestList();
        QCOMPARE(batch.Count(), 1);
        // The batch holds base pointers, so the cast checks the concrete request type before its
        // XML is compared.
        QVERIFY(std::dynamic_pointer_cast<ServiceAccess::AppStringTableRequest>(batch.At(0)));
        // The comparison is on text, so the order of the attributes counts as well as their
        // values.
        QCOMPARE(batch.At(0)->ToXML().ToString(), xml);
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
