// The batch format: how records write themselves, how answers are read back into records.
#include "ServiceAccess/Transfer/AppClientDataPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/DeviceCredentials.h"
#include "ServiceAccess/Transfer/ErrorResponse.h"
#include "ServiceAccess/Transfer/SelectedLanguageResponse.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "ServiceAccess/TransferDataList.h"
#include "ServiceAccess/TransferDataRegistry.h"
#include "Util/Trace.h"

#include <QTest>
#include <cmath>

using namespace Tavlo::ServiceAccess;
using Tavlo::Util::XmlElement;

using Builder = std::function<TransferDataPtr()>;
// QFETCH and addColumn pass values through QVariant, which can hold a Builder only after this
// declaration. It has to stand at global scope, before the first use of the type in a test.
Q_DECLARE_METATYPE(Builder)

namespace {
// Ends the whole run on a broken fixture. QVERIFY is no help here, because on failure it returns
// without a value and this function must return an element.
XmlElement parse(const char* text)
{
    // Parsing may fail and give an element that tests false, so the result is checked before
    // anyone reads from it.
    XmlElement e = XmlElement::Parse(QByteArray(text));
    if (!e) qFatal("fixture is not XML: %s", text);
    return e;
}

// Makes an empty record of kind T and lets it take over the parsed root. Nothing here compares the
// root's name with T, so a fixture has to name the right element itself.
template <class T> std::shared_ptr<T> read(const char* text)
{
    auto r = std::make_shared<T>();
    r->FromXML(parse(text));
    return r;
}
} // namespace

// Covers both directions of the format. Each function ending in _data fills a table, and Qt Test
// then runs the slot of the same name once per row. Records are built with setters and compared as
// text, or read from text and asked through getters. TransferDataList and TransferDataRegistry are
// tested with whole batches, including the trace lines left for what is skipped.
class TstTransferData : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each table row, also after a failed one. answerRead installs a sink
    // that holds a reference to its local list, and a trace line written after that test would
    // otherwise go into a list that no longer exists.
    void cleanup() { Tavlo::Util::Trace::SetSink({}); }

    // A row carries a function that makes the record, not the record itself, so nothing is built
    // until the row runs and a failure while building is reported under that row's name.
    void writtenRecord_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("xml");

        // Attributes come out in the order the setters were called. The number 245 is written
        // without a decimal point, although ids are read back as doubles.
        QTest::newRow("device credentials in the order set") << Builder([] {
            auto c = std::make_shared<DeviceCredentials>();
            c->SetApplicationKey("App");
            c->SetAppId(245);
            c->SetOS("Linux 6.1");
            c->SetVersion("1.2.4825 - 11.09.2012");
            c->SetIdentifier("id-1");
            return c;
        }) << R"(<DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux 6.1" Version="1.2.4825 - 11.09.2012" Identifier="id-1"/>)";
        // The element name is the constructor argument, not the class name, and a fraction in the
        // id is kept.
        QTest::newRow("credentials under another name") << Builder([] {
            auto c = std::make_shared<Credentials>("PartnerCredentials");
            c->SetAppId(2.5);
            return c;
        }) << R"(<PartnerCredentials AppId="2.5"/>)";
        QTest::newRow("languages joined in order") << Builder([] {
            auto r = std::make_shared<ConfigureLanguageRequest>();
            r->SetAppId(245);
            r->SetPreferredLanguages({"de-AT", "en"});
            return r;
        }) << R"(<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT;en"/>)";
        // An empty list still writes the attribute, with empty text. It is not the same as never
        // calling the setter, which leaves the attribute out.
        QTest::newRow("no languages") << Builder([] {
            auto r = std::make_shared<ConfigureLanguageRequest>();
            r->SetPreferredLanguages({});
            return r;
        }) << R"(<ConfigureLanguageRequest PreferredLanguages=""/>)";
        // SetAppId(-1) writes no AppId at all, while the RequestId set after it is still written.
        QTest::newRow("settings for -1 carry no app id") << Builder([] {
            auto r = std::make_shared<AppSettingsRequest>();
            r->SetAppId(-1);
            r->SetRequestId(3);
            return r;
        }) << R"(<AppSettingsRequest RequestId="3"/>)";
        // As with the app id above, -1 stands for "none" here and the attribute is left out.
        QTest::newRow("string table without language") << Builder([] {
            auto r = std::make_shared<AppStringTableRequest>();
            r->SetAppId(245);
            r->SetLanguageId(-1);
            return r;
        }) << R"(<AppStringTableRequest AppId="245"/>)";
        // Zero is a real language id and must be written. Together with the row before, this
        // catches a check that treats 0 like -1.
        QTest::newRow("string table in language 0") << Builder([] {
            auto r = std::make_shared<AppStringTableRequest>();
            r->SetAppId(245);
            r->SetLanguageId(0);
            return r;
        }) << R"(<AppStringTableRequest AppId="245" LanguageId="0"/>)";
        // Ids become attributes and the parameter becomes a child element, so setting RequestId
        // after adding the parameter still puts it in the start tag.
        QTest::newRow("content request with parameter") << Builder([] {
            auto r = std::make_shared<ContentViewRequest>();
            r->SetContentId(12);
            r->SetLanguageId(1);
            r->AddParameterXML(parse(R"(<GPS lat="48.2" long="16.37"/>)"));
            r->SetRequestId(2);
            return r;
        }) << R"(<ContentViewRequest ContentId="12" LanguageId="1" RequestId="2"><GPS lat="48.2" long="16.37"/></ContentViewRequest>)";
        // The caller hands over the bare Newsletter element and the record adds the Data wrapper.
        // Parsing turns &amp; into a plain ampersand, so writing has to escape it again.
        QTest::newRow("client data wrapped in Data") << Builder([] {
            auto r = std::make_shared<AppClientDataPostRequest>();
            r->SetContentId(7);
            r->SetData(
                parse(R"(<Newsletter email="a@b.at" subscribe="true"><Name>A &amp; B</Name></Newsletter>)"));
            return r;
        }) << R"(<AppClientDataPostRequest ContentId="7"><Data><Newsletter email="a@b.at" subscribe="true"><Name>A &amp; B</Name></Newsletter></Data></AppClientDataPostRequest>)";
        // The second value contains a double quote, which must be written as &quot; or it would
        // end the attribute early.
        QTest::newRow("settings post, one child per key") << Builder([] {
            auto r = std::make_shared<AppSettingsPostRequest>();
            r->SetAppId(245);
            r->SetSettings({{"a", "1"}, {"b", "x\"y"}});
            return r;
        }) << R"(<AppSettingsPostRequest AppId="245"><Setting key="a" value="1"/><Setting key="b" value="x&quot;y"/></AppSettingsPostRequest>)";
        // NaN is written as a word and not dropped. numbersRead covers the other direction, where
        // text that is no number becomes NaN.
        QTest::newRow("NaN") << Builder([] {
            auto r = std::make_shared<SelectedLanguageResponse>();
            r->SetSelectedLanguageId(std::nan(""));
            return r;
        }) << R"(<SelectedLanguageResponse SelectedLanguageId="NaN"/>)";
    }
    void writtenRecord()
    {
        QFETCH(Builder, build);
        QFETCH(QString, xml);
        // The whole text is compared, so attribute order, escaping and the short form of empty
        // elements all count.
        QCOMPARE(build()->ToXML().ToString(), xml);
    }

    // The service reads requests with the same classes it answers with.
    void requestsReadBack()
    {
        auto cl = read<ConfigureLanguageRequest>(
            R"(<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT;en"/>)");
        QCOMPARE(cl->PreferredLanguages(), QStringList({"de-AT", "en"}));
        // Empty text must give no languages. A plain split of an empty string at ";" would give a
        // list with one empty entry.
        QVERIFY(read<ConfigureLanguageRequest>(R"(<ConfigureLanguageRequest PreferredLanguages=""/>)")
                    ->PreferredLanguages()
                    .isEmpty());
        // Hexadecimal is accepted, so 0x10 reads as 16. A missing LanguageId is reported by
        // HasLanguageId, since 0 would be a valid id.
        auto st = read<AppStringTableRequest>(R"(<AppStringTableRequest AppId="0x10"/>)");
        QCOMPARE(st->AppId(), 16.0);
        QVERIFY(!st->HasLanguageId());
        // The blank before GPS is a text node of its own. It must not count as a parameter, hence
        // the expected size of 1.
        auto cv = read<ContentViewRequest>(
            R"(<ContentViewRequest RequestId="5"> <GPS lat="1" long="2"/></ContentViewRequest>)");
        QVERIFY(!cv->HasContentId());
        QCOMPARE(cv->RequestId(), 5.0);
        QCOMPARE(cv->Parameters().size(), size_t(1));
        QCOMPARE(cv->Parameters()[0].Attribute("long"), QString("2"));
        // Data() gives the element inside the wrapper, so the name is UsedCoupon and not Data.
        auto post = read<AppClientDataPostRequest>(
            R"(<AppClientDataPostRequest ContentId="7"><Data><UsedCoupon id="3"/></Data></AppClientDataPostRequest>)");
        QCOMPARE(post->ContentId(), 7.0);
        QCOMPARE(post->Data().Name(), QString("UsedCoupon"));
        auto sp = read<AppSettingsPostRequest>(
            R"(<AppSettingsPostRequest><Setting key="k" value="v"/></AppSettingsPostRequest>)");
        QCOMPARE(sp->Settings().value("k"), QString("v"));
    }

    // A missing and an empty attribute both read as 0, while text that is no number reads as NaN.
    // A caller can therefore tell bad text from no text.
    void numbersRead_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<double>("expected");
        // The null string adds nothing to the element text, so the attribute is really absent in
        // this row.
        QTest::newRow("missing") << QString() << 0.0;
        QTest::newRow("empty") << R"(SelectedLanguageId="")" << 0.0;
        QTest::newRow("blanks around") << R"(SelectedLanguageId=" 3 ")" << 3.0;
        QTest::newRow("hex") << R"(SelectedLanguageId="0x1F")" << 31.0;
        QTest::newRow("not a number") << R"(SelectedLanguageId="two")" << std::nan("");
    }
    void numbersRead()
    {
        QFETCH(QString, attribute);
        QFETCH(double, expected);
        // Kept in a variable so that the bytes behind constData() live until the record has been
        // read.
        const QByteArray text = "<SelectedLanguageResponse " + attribute.toUtf8() + "/>";
        const double got = read<SelectedLanguageResponse>(text.constData())->SelectedLanguageId();
        // NaN is not equal to itself, so this case is asked for directly and does not depend on
        // how QCOMPARE treats it.
        if (std::isnan(expected))
            QVERIFY(std::isnan(got));
        else
            QCOMPARE(got, expected);
    }

    // Each row gives an answer, the kinds that must come out of it in document order, and the
    // names that must be traced as not found. A child belongs to one of the two lists.
    void answerRead_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("skipped");

        const QString p = TransferData::QualifiedNamePrefix;
        // An unknown element costs one trace line and nothing else; the ErrorResponse behind it is
        // still read.
        QTest::newRow("unknown kind between two records")
            << R"(<Data><SelectedLanguageResponse RequestId="2"/><Weather/><ErrorResponse Code="OldVersion"/></Data>)"
            << QStringList{"SelectedLanguageResponse", "ErrorResponse"} << QStringList{p + "Weather"};
        // TransferData and Credentials are real classes but are not registered for answers, so
        // their elements are treated like unknown ones.
        QTest::newRow("base classes cannot be made")
            << R"(<Data><TransferData/><Credentials/><SuccessResponse/></Data>)"
            << QStringList{"SuccessResponse"} << QStringList{p + "TransferData", p + "Credentials"};
        // The line break with indentation before the record and the line break after it are two
        // text nodes without an element name. Each leaves a trace line that ends after the prefix,
        // which is why the bare prefix is expected twice.
        QTest::newRow("whitespace between records is skipped too")
            << "<Answer>\n  <SuccessResponse/>\n</Answer>" << QStringList{"SuccessResponse"}
            << QStringList{p, p};
        // Names are looked up as written. The prefix x: stays part of the name even though a
        // namespace is declared for it, and a small first letter is enough to miss.
        QTest::newRow("namespaced and misspelt names")
            << R"(<Data><x:SuccessResponse xmlns:x="urn:x"/><successResponse/></Data>)" << QStringList{}
            << QStringList{p + "x:SuccessResponse", p + "successResponse"};
        // Lists the kinds a batch can hold; a new kind belongs in both lists. The text has no
        // blanks between tags, because each blank would add a trace line and this row expects
        // none.
        QTest::newRow("every record kind, requests included")
            << "<Data><DeviceCredentials/><ConfigureLanguageRequest/><SelectedLanguageResponse/"
               "><AppSettingsRequest/>"
               "<SettingsResponse/><AppSettingsPostRequest/><AppStringTableRequest/><StringTableResponse/>"
               "<ContentViewRequest/><ContentViewResponse/><AppClientDataPostRequest/><SuccessResponse/>"
               "<ErrorResponse/></Data>"
            << QStringList{"DeviceCredentials",     "ConfigureLanguageRequest", "SelectedLanguageResponse",
                           "AppSettingsRequest",    "SettingsResponse",         "AppSettingsPostRequest",
                           "AppStringTableRequest", "StringTableResponse",      "ContentViewRequest",
                           "ContentViewResponse",   "AppClientDataPostRequest", "SuccessResponse",
                           "ErrorResponse"}
            << QStringList{};
    }
    // Reads the answer into a list, then compares the kinds and the trace lines separately, so a
    // record that is lost without a trace fails as well.
    void answerRead()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, records);
        QFETCH(QStringList, skipped);
        QStringList trace;
        // Set before the list is made, so that no line written while reading is missed.
        Tavlo::Util::Trace::SetSink([&](const QString& line) { trace << line; });
        const XmlElement root = XmlElement::Parse(answer);
        TransferDataList list(root);
        QStringList kinds;
        for (const TransferDataPtr& r : list) {
            kinds << r->TransferDataKey();
            // The key and the class name must agree, because the element name of a record is also
            // what finds its class when it is read.
            QCOMPARE(r->ClassName(), r->TransferDataKey());
            QCOMPARE(r->ToXML().Parent(), root); // taken over, not copied
        }
        QCOMPARE(kinds, records);
        QStringList expectedTrace;
        for (const QString& name : skipped)
            expectedTrace << TransferDataList::NotFoundTrace + name;
        // Compares the full trace in order, so an extra line fails just like a missing one.
        QCOMPARE(trace, expectedTrace);
    }

    // The registry knows only the full dotted name. The short name gives an empty pointer, and so
    // does a class that exists but cannot be made from an answer. The name given to Create must
    // also be the one the new record reports.
    void registryByQualifiedName()
    {
        QVERIFY(TransferDataRegistry::Create("Sorvi.Tavlo.ServiceAccess.Transfer.ErrorResponse"));
        QCOMPARE(TransferDataRegistry::Create("Sorvi.Tavlo.ServiceAccess.Transfer.ErrorResponse")
                     ->QualifiedClassName(),
                 QString("Sorvi.Tavlo.ServiceAccess.Transfer.ErrorResponse"));
        QVERIFY(!TransferDataRegistry::Create("ErrorResponse"));
        QVERIFY(!TransferDataRegistry::Create("Sorvi.Tavlo.ServiceAccess.Transfer.Credentials"));
    }

    void keyValueAnswers()
    {
        // Children count whatever their element name is, so X and Y are entries too. For a
        // repeated key the last value wins, so "a" is 2. Y has no key and goes under the empty
        // key, which leaves three entries: a, b and the empty one.
        auto settings = read<SettingsResponse>(
            R"(<SettingsResponse><Setting key="a" value="1"/><Setting key="a" value="2"/><X key="b"/><Y value="v"/></SettingsResponse>)");
        const Tavlo::Util::StringObject& map = settings->Settings();
        QCOMPARE(map.Value("a"), std::optional<QString>("2"));
        QCOMPARE(map.Value("b"), std::optional<QString>("")); // present, with the empty text
        QCOMPARE(map.Value(""), std::optional<QString>("v"));
        QCOMPARE(map.Count(), 3);
        QCOMPARE(&settings->Settings(), &map); // built once

        // Here a String without a value attribute differs from one with an empty value: the first
        // keeps its key but has no value, the second has empty text. SettingsResponse gives empty
        // text for both.
        auto strings = read<StringTableResponse>(
            R"(<StringTableResponse LoadedLanguageId="2"><String key="t" value="one"/><String key="t" value="two"/><String key="none"/><String key="empty" value=""/></StringTableResponse>)");
        QCOMPARE(strings->LoadedLanguageId(), 2.0);
        QCOMPARE(strings->Strings().Value("t"), std::optional<QString>("two"));
        // Asked in addition to Value, because an absent value alone does not show that the key was
        // kept.
        QVERIFY(strings->Strings().HasKey("none"));
        QCOMPARE(strings->Strings().Value("none"), std::nullopt);
        QCOMPARE(strings->Strings().Value("empty"), std::optional<QString>(""));

        // Taking a new element drops the map built from the old one.
        settings->FromXML(parse(R"(<SettingsResponse><Setting key="c" value="3"/></SettingsResponse>)"));
        QCOMPARE(settings->Settings().Count(), 1);
        QCOMPARE(settings->Settings().Value("c"), std::optional<QString>("3"));

        // Written by the service side and read back.
        StringTableResponse written;
        written.SetLoadedLanguageId(1);
        written.AddString("k", "v");
        QCOMPARE(written.Strings().Value("k"), std::optional<QString>("v"));
        // The map has already been read once at this point. The second string must still appear in
        // it, so a map built earlier may not be handed out unchanged.
        written.AddString("k2", "v2");
        QCOMPARE(written.Strings().Count(), 2);
    }

    void contentIsADeepCopy()
    {
        // Declared outside the block so that the answer, the list and the response are all gone
        // when the copy is looked at again.
        XmlElement copy;
        {
            auto answer = parse(
                R"(<Data><ContentViewResponse RequestId="5"><Content contentId="1"><Text/></Content></ContentViewResponse></Data>)");
            TransferDataList list(answer);
            // The list holds base pointers. The cast gives null if another kind was made, so it is
            // verified before use.
            auto response = std::dynamic_pointer_cast<ContentViewResponse>(list.At(0));
            QVERIFY(response);
            copy = response->ContentXML();
            // Changes only the copy. Asking the response again must still give contentId 1, which
            // shows that the caller cannot change the record through the returned element.
            copy.SetAttribute("contentId", "99");
            QCOMPARE(response->ContentXML().Attribute("contentId"), QString("1"));
        }
        // The copy outlives the answer it came from.
        QCOMPARE(copy.ToString(), QString(R"(<Content contentId="99"><Text/></Content>)"));
        // Without a Content child the result is a null element, not an empty Content.
        QVERIFY(read<ContentViewResponse>("<ContentViewResponse/>")->ContentXML().IsNull());

        ContentViewResponse written;
        written.SetContentXML(parse(R"(<Content title="x"/>)"));
        QCOMPARE(written.ContentXML().Attribute("title"), QString("x"));
    }

    // Writing a batch must not move the records' own elements into it. A moved element would be
    // missing from its record, and a second writing could come out different.
    void listWritesCopiesInOrder()
    {
        auto credentials = std::make_shared<DeviceCredentials>();
        credentials->SetApplicationKey("App");
        auto error = std::make_shared<ErrorResponse>();
        error->SetCode("OldVersion");
        TransferDataList list;
        list.Append(credentials);
        list.Append(error);
        const XmlElement data = list.toXml();
        QCOMPARE(
            data.ToString(),
            QString(
                R"(<Data><DeviceCredentials ApplicationKey="App"/><ErrorResponse Code="OldVersion"/></Data>)"));
        // Writing the batch again gives the same text, also written straight as text; the records
        // keep their own elements.
        QCOMPARE(list.toXml().ToString(), data.ToString());
        QCOMPARE(list.ToUtf8(), data.ToUtf8());
        // The record's element has no named parent after writing, so it was not hung under Data.
        // Reading is the opposite case, where the record keeps its place under the answer's root.
        QVERIFY(credentials->ToXML().Parent().Name().isEmpty());
        // An empty batch is still a complete document with its root element.
        QCOMPARE(TransferDataList().toXml().ToString(), QString("<Data/>"));
        QCOMPARE(TransferDataList().ToUtf8(), TransferDataList().toXml().ToUtf8());
    }
};

// Starts the tests with a QCoreApplication and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TstTransferData)
#include "tst_transferdata.moc"
