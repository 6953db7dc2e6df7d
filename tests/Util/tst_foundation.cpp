// Number text forms, the XML handle and trace redaction: everything else is written on these.
#include "Util/NumberText.h"
#include "Util/StringObject.h"
#include "Util/Trace.h"
#include "Util/Xml.h"
#include "Util/XmlKeyValueReader.h"

#include <QTest>
#include <cmath>

using namespace Tavlo::Util;

// Checks the basic helpers one after another: numbers to text and back, XML handles with their
// deep and lazy copies, two ways of reading key and value children, the string table built on
// them, and the masking of secrets in trace text. Much of it is about lifetime and sharing:
// handles keep a document alive, copies must not see later writes, and raw entries point into a
// document that has to be held. Table-driven slots get their rows from the slot of the same name
// ending in _data.
class FoundationTest : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 245.0 << "245";
        QTest::newRow("negative") << -1.0 << "-1";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("shortest") << 0.1 << "0.1";
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("large integer") << 1234567890123.0 << "1234567890123";
        // The value doesn't fit a 64-bit integer, so a shortcut through one would overflow. Whole
        // numbers are still written digit by digit here; at 1e21, the next row, the exponent form
        // takes over.
        QTest::newRow("beyond 64 bits") << -1e20 << "-100000000000000000000";
        QTest::newRow("exponent") << 1e21 << "1e+21";
        // The sign of a negative zero is dropped, so "-0" never appears as text.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("nan") << std::nan("") << "NaN";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText::Format(value), text);
        char utf8[32];
        // The second form writes into the caller's buffer, which must outlive the use of the
        // result. The longest text in the table has 22 characters, so 32 bytes leave room.
        QCOMPARE(QString::fromUtf8(NumberText::FormatUtf8(value, utf8)), text);
        // Each number must survive the way to text and back. NaN is left out, so this slot doesn't
        // settle what Parse makes of the text "NaN".
        if (!std::isnan(value))
            QCOMPARE(NumberText::Parse(text), value);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Empty and blank texts read as 0 and not as NaN, so a caller can't tell a missing number
        // from a real zero by the result.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks only") << "  " << 0.0;
        QTest::newRow("decimal") << "12" << 12.0;
        QTest::newRow("surrounding blanks") << " 12 " << 12.0;
        QTest::newRow("fraction") << "-1.25" << -1.25;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("hex") << "0x6B6663" << double(0x6B6663);
        QTest::newRow("hex upper digits") << "0xFFFFFF" << double(0xFFFFFF);
        // Colours are read in the 0x form only; the same digits after a number sign give NaN.
        QTest::newRow("number sign is no number") << "#6B6663" << std::nan("");
        QTest::newRow("letters") << "abc" << std::nan("");
        // The whole text has to be a number: "12px" isn't read as 12.
        QTest::newRow("trailing garbage") << "12px" << std::nan("");
        QTest::newRow("bare 0x") << "0x" << std::nan("");
        QTest::newRow("bad hex digit") << "0xZZ" << std::nan("");
        QTest::newRow("inner blank") << "1 2" << std::nan("");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // NaN in the value column means "not a number" and is tested with isnan, because NaN
        // compares unequal even to itself.
        const double got = NumberText::Parse(text);
        if (std::isnan(value))
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else
            QCOMPARE(got, value);
        // The UTF-8 overload is only held to the same verdict, number or not; its value isn't
        // compared here.
        QCOMPARE(std::isnan(NumberText::Parse(text.toUtf8().constData())), std::isnan(got));
    }

    void xmlKeepsWhitespaceAndWritesRaw()
    {
        QString error;
        XmlElement root = XmlElement::Parse(QByteArray("<Data>\n  <A x=\"1\"> </A>\n</Data>"), &error);
        QVERIFY(error.isEmpty());
        // The line breaks and blanks around A are text nodes of their own. ChildNodes() counts
        // them, giving 3, while Children() returns elements only, giving 1.
        QCOMPARE(root.ChildNodes().size(), size_t(3)); // text, element, text
        QCOMPARE(root.Children().size(), size_t(1));
        QCOMPARE(root.FirstChild("A").Text(), QString(" "));
        XmlElement made = XmlElement::Create("Data");
        XmlElement child = made.AppendChild("Rec");
        child.SetAttribute("B", QString("2"));
        child.SetAttribute("A", QString("1 & <2>"));
        child.SetAttribute("B", QString("3")); // keeps its place
        // Attributes stay in the order they were first set, so B comes before A although B was
        // written again last. In the value "&" and "<" are escaped, while ">" is written as it is.
        QCOMPARE(made.ToString(), QString("<Data><Rec B=\"3\" A=\"1 &amp; &lt;2>\"/></Data>"));
    }

    void xmlCopyAndShare()
    {
        XmlElement root = XmlElement::Parse(QByteArray("<Data><Content id=\"1\"><Text/></Content></Data>"));
        XmlElement shared = root.FirstChild("Content");
        // The copy is made before the write below, so it has to keep id 1, while shared is a
        // handle into root's own tree and changes what root prints.
        XmlElement copy = shared.DeepCopy();
        shared.SetAttribute("id", "2");
        QCOMPARE(copy.Attribute("id"), QString("1"));
        QCOMPARE(root.ToString(), QString("<Data><Content id=\"2\"><Text/></Content></Data>"));
        // A handle keeps its document alive after the root handle is gone.
        root = XmlElement();
        QCOMPARE(shared.Attribute("id"), QString("2"));
        XmlElement empty;
        QVERIFY(empty.IsNull());
        // Lookups on a null handle give null handles and null texts, so a chain of calls needs no
        // check at every step.
        QCOMPARE(empty.FirstChild("x").Attribute("y"), QString());
        QVERIFY(empty.ToUtf8().isEmpty());
    }

    // A lazy copy shares nodes until either side is written; whichever handle writes, the other
    // side must keep what it had, and every handle into the written side must see the change.
    void xmlLazyCopyIsIndependent_data()
    {
        // The writer column names the one handle that is written; the other two hold the text each
        // side must show afterwards. For "copy child" the copy reads size 9 and the source still
        // size 2.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("copyAfter");
        QTest::addColumn<QString>("sourceAfter");
        const QString original = R"(<Content id="1"><Text size="2">a</Text></Content>)";
        const QString rootWritten = R"(<Content id="9"><Text size="2">a</Text></Content>)";
        const QString childWritten = R"(<Content id="1"><Text size="9">a</Text></Content>)";
        const QString textWritten = R"(<Content id="1"><Text size="2">b</Text></Content>)";
        const QString appended = R"(<Content id="1"><Text size="2">a</Text><New/></Content>)";
        QTest::newRow("copy root") << "copy root" << rootWritten << original;
        QTest::newRow("copy child taken before") << "copy child" << childWritten << original;
        QTest::newRow("copy text") << "copy text" << textWritten << original;
        QTest::newRow("copy append") << "copy append" << appended << original;
        QTest::newRow("source root") << "source root" << original << rootWritten;
        QTest::newRow("source child") << "source child" << original << childWritten;
        QTest::newRow("source append") << "source append" << original << appended;
        QTest::newRow("outside the copied tree") << "outside" << original << original;
        // No branch matches the empty name, so nothing is written and both sides are compared
        // while they may still share nodes.
        QTest::newRow("nobody") << "" << original << original;
    }
    void xmlLazyCopyIsIndependent()
    {
        QFETCH(QString, writer);
        QFETCH(QString, copyAfter);
        QFETCH(QString, sourceAfter);
        XmlElement data = XmlElement::Parse(
            QByteArray(R"(<Data><Other/><Content id="1"><Text size="2">a</Text></Content></Data>)"));
        XmlElement source = data.FirstChild("Content");
        XmlElement copy = source.LazyCopy();
        // These two handles are the hard case: they're taken while the nodes may be shared, and
        // must still end up on their own side once a write separates the two trees.
        XmlElement copyChild = copy.FirstChild("Text"); // taken before anything is written
        XmlElement sourceChild = source.FirstChild("Text");
        if (writer == "copy root") copy.SetAttribute("id", "9");
        if (writer == "copy child") copyChild.SetAttribute("size", "9");
        if (writer == "copy text") copy.FirstChild("Text").SetText("b");
        if (writer == "copy append") copy.AppendChild("New");
        if (writer == "source root") source.SetAttribute("id", "9");
        if (writer == "source child") sourceChild.SetAttribute("size", "9");
        if (writer == "source append") source.AppendChild("New");
        // Other belongs to the source's document but lies outside Content, so a write to it must
        // change neither text.
        if (writer == "outside") data.FirstChild("Other").SetAttribute("x", "1");
        QCOMPARE(copy.ToString(), copyAfter);
        QCOMPARE(source.ToString(), sourceAfter);
        // Handles taken before the write read their own side's state.
        QCOMPARE(copyChild.ToString(), copy.FirstChild("Text").ToString());
        QCOMPARE(sourceChild.ToString(), source.FirstChild("Text").ToString());
        QVERIFY(copyChild == copy.FirstChild("Text"));
        // Equality is about the side a handle belongs to, not about content: even in the row where
        // nobody writes, the children of copy and source are different nodes to the caller.
        QVERIFY(!(copyChild == sourceChild));
        QVERIFY(!(copy == source));
        // The copy is a root of its own: it never leads back into the original document.
        QVERIFY(!copy.Parent().IsElement());
        // The copied Content is the document element here; in the source's document that is Data.
        QCOMPARE(copy.Document()->document_element().name(), "Content");
    }

    void xmlLazyCopyLifetimeAndNesting()
    {
        XmlElement copy, second;
        {
            // The handle for Data is a temporary and gone after this statement, so source alone
            // keeps the parsed document alive.
            XmlElement source = XmlElement::Parse(QByteArray(R"(<Data><Content id="1"/></Data>)")).FirstChild("Content");
            copy = source.LazyCopy();
            // A lazy copy of a lazy copy: second must hold id 1 through every later write, both to
            // copy, which it was made from, and to source.
            second = copy.LazyCopy();
            copy.SetAttribute("id", "2");
            QCOMPARE(second.Attribute("id"), QString("1"));
            // This copy is taken between two writes to copy, so it must hold the state of that
            // moment: 2, neither the original 1 nor the later 3.
            XmlElement third = copy.LazyCopy();
            copy.SetAttribute("id", "3");
            QCOMPARE(third.Attribute("id"), QString("2"));
            source.SetAttribute("id", "4");
            QCOMPARE(second.Attribute("id"), QString("1"));
        }
        // Copies outlive the document they came from.
        QCOMPARE(copy.ToString(), QString(R"(<Content id="3"/>)"));
        QCOMPARE(second.ToString(), QString(R"(<Content id="1"/>)"));
        QVERIFY(XmlElement().LazyCopy().IsNull());
    }

    void xmlMalformedReportsPosition()
    {
        QString error;
        // A is never closed, so the end tag of Data doesn't match. The result is a null handle,
        // and the reason goes into error together with an offset.
        QVERIFY(XmlElement::Parse(QByteArray("<Data><A></Data>"), &error).IsNull());
        QVERIFY2(error.contains("offset"), qPrintable(error));
        QVERIFY(XmlElement::Parse(QByteArray(""), &error).IsNull());
        QVERIFY(!error.isEmpty());
    }

    void xmlKeyValueChildren_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("entries"); // key=value, "~" for a missing value
        QTest::newRow("pairs") << QByteArray(R"(<T><S key="a" value="1"/><S key="b" value="2"/></T>)")
                               << "a=1|b=2";
        QTest::newRow("text skipped, escapes read")
            << QByteArray("<T>\n <S key=\"a&amp;b\" value=\"x &lt; y\"/>\n</T>") << "a&b=x < y";
        // Of repeated attributes the first counts: k1 wins over k2 and v2 over v3. Whether key or
        // value comes first makes no difference, and other names such as x are passed over.
        QTest::newRow("any order, first of each name")
            << QByteArray(
                   R"(<T><S x="0" key="k1" key="k2" value="v1"/><S value="v2" value="v3" key="k3"/></T>)")
            << "k1=v1|k3=v2";
        // A missing key reads as an empty text, but a missing value stays null and is shown as
        // "~". An element with neither still gives an entry, "=~", so the entries match the S
        // elements one to one.
        QTest::newRow("missing key, value or both")
            << QByteArray(R"(<T><S value="v"/><S key="k"/><S/><S other="o"/></T>)") << "=v|k=~|=~|=~";
        // The S inside the first S and the CDATA section next to it give no entries.
        QTest::newRow("only direct children")
            << QByteArray(R"(<T><S key="a" value="1"><S key="in" value="2"/></S><![CDATA[c]]></T>)") << "a=1";
        QTest::newRow("none") << QByteArray("<T/>") << "";
    }

    void xmlKeyValueChildren()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, entries);
        // Without the direct path this would only compare the handles with themselves.
        QVERIFY2(XmlKeyValueReader::DirectReadable(), "pugixml's node layout is not the one expected");
        XmlElement root = XmlElement::Parse(xml);
        QVERIFY(root);
        // Written through the handles too: an attribute without a value text reads "".
        XmlElement added = root.AppendChild("S");
        // A child below the new S, which neither way of reading may take for an entry.
        added.AppendChild("Ignored");
        added.Node().append_attribute("key");
        // Both ways of reading are rendered to the same kind of text, so one expected string
        // checks each of them and thereby also that they agree. The entries are turned into
        // QStrings while root still holds the document.
        const auto render = [](pugi::xml_node parent, bool direct) {
            std::vector<XmlKeyValueReader::Entry> out;
            if (direct)
                XmlKeyValueReader::Read(parent, nullptr, out);
            else
                XmlKeyValueReader::ReadByHandles(parent, nullptr, out);
            QStringList parts;
            for (const auto& [key, value] : out)
                parts << QString::fromUtf8(key) + u'=' + (value ? QString::fromUtf8(value) : QString("~"));
            return parts.join(u'|');
        };
        // The S appended above has a key without text and no value, so it adds "=~" to every row.
        // In the row without entries it's the only one and needs no separator.
        const QString expected = entries.isEmpty() ? QString("=~") : entries + "|=~";
        QCOMPARE(render(root.Node(), true), expected);
        QCOMPARE(render(root.Node(), false), expected);
        // A null node is allowed and gives no entries.
        QCOMPARE(render(pugi::xml_node(), true), QString());
    }

    void stringObjectKeepsEntries()
    {
        // Raw entries point into a parsed answer; the copy must outlive the answer's last handle.
        StringObject copy;
        {
            XmlElement table = XmlElement::Parse(QByteArray(
                "<T><S key=\"a\" value=\"1\"/><S key=\"none\"/><S key=\"empty\" value=\"\"/>"
                "<S key=\"a\" value=\"2\"/></T>"));
            StringObject raw;
            // SetRaw is given pointers into the parsed document, so the table has to hold that
            // document as well; table and raw are both gone after the block.
            raw.KeepAlive(table.Document());
            for (const XmlElement& s : table.Children()) {
                const bool has = s.HasAttribute("value");
                // An S without a value is stored as null, not as "", which is what lets the checks
                // below tell "none" from "empty".
                raw.SetRaw(s.AttributeUtf8("key"), has ? s.AttributeUtf8("value") : nullptr);
            }
            copy = raw;
        }
        // Four S elements give three entries, because the second "a" replaces the first.
        QCOMPARE(copy.Count(), 3);
        QCOMPARE(copy.Value("a"), std::optional<QString>("2")); // the later entry wins
        // Value() gives nullopt both for a key stored without a value and for an unknown key;
        // HasKey() is what separates them.
        QVERIFY(copy.HasKey("none"));
        QCOMPARE(copy.Value("none"), std::nullopt);
        QCOMPARE(copy.Value("empty"), std::optional<QString>(""));
        QCOMPARE(copy.Value("missing"), std::nullopt);

        // Owned entries across growth, replacement and copies.
        StringObject owned;
        for (int i = 0; i < 500; ++i)
            owned.Set(QString("k%1").arg(i), QString("v%1").arg(i));
        // Setting no value doesn't remove the key: k7 still counts as an entry in the total
        // checked below.
        owned.Set("k7", std::optional<QString>());
        owned.Set("Gr\u00fc\u00dfe", QString("s\u00fc\u00df"));
        const QString longKey(100, u'L'); // longer than keys looked up without a conversion
        owned.Set(longKey, QString("long"));
        const StringObject second = owned;
        // Written after second was copied, so second has to keep "v8" while owned shows "changed".
        owned.Set("k8", QString("changed"));
        // 500 numbered keys plus the accented one and the long one make 502; k7 and k8 were
        // replaced, not added.
        QCOMPARE(second.Count(), 502);
        QCOMPARE(second.Value(longKey), std::optional<QString>("long"));
        // The first 64 letters of the 100-letter key are not a key themselves. A lookup that cut
        // the stored or the wanted key to a fixed length would find an entry here.
        QCOMPARE(second.Value(longKey.left(64)), std::nullopt);
        QCOMPARE(second.Value("k499"), std::optional<QString>("v499"));
        QCOMPARE(second.Value("k7"), std::nullopt);
        QCOMPARE(second.Value("k8"), std::optional<QString>("v8"));
        QCOMPARE(owned.Value("k8"), std::optional<QString>("changed"));
        QCOMPARE(second.Value("Gr\u00fc\u00dfe"), std::optional<QString>("s\u00fc\u00df"));
        QCOMPARE(second.Keys().size(), 502);
    }

    void redactSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("secret") << R"(<S key="TwitterConsumerSecret" value="abc"/>)"
                                << R"(<S key="TwitterConsumerSecret" value="***"/>)";
        // The value stands before the key that marks it as secret, so masking can't simply work
        // from left to right.
        QTest::newRow("password value first") << R"(<S value="pw" key="NewsletterConfigPassword"/>)"
                                              << R"(<S value="***" key="NewsletterConfigPassword"/>)";
        // Masking goes by the entry, not the line: BingKey loses its value, while FontColor in the
        // same text keeps it.
        QTest::newRow("key") << R"(<S key="BingKey" value="k1"/><S key="FontColor" value="0xFFFFFF"/>)"
                             << R"(<S key="BingKey" value="***"/><S key="FontColor" value="0xFFFFFF"/>)";
        QTest::newRow("plain") << R"(<S key="FontFamily" value="Arial"/>)" << R"(<S key="FontFamily" value="Arial"/>)";
        // What a guest typed into a form never reaches the trace; the record around it stays readable.
        QTest::newRow("submission")
            << R"(<Data><DeviceCredentials ApplicationKey="App"/><AppClientDataPostRequest ContentId="62" RequestId="2"><Data><Sweepstake><FirstName>Anna &amp; Co</FirstName><Email>a@b.at</Email></Sweepstake></Data></AppClientDataPostRequest><X a="1">t</X></Data>)"
            << R"(<Data><DeviceCredentials ApplicationKey="App"/><AppClientDataPostRequest ContentId="62" RequestId="2"><Data><Sweepstake><FirstName>***</FirstName><Email>***</Email></Sweepstake></Data></AppClientDataPostRequest><X a="1">t</X></Data>)";
        // Attributes inside the submitted data are masked like its texts, while RequestId on the
        // request element stays readable.
        QTest::newRow("submission attributes")
            << R"(<AppClientDataPostRequest RequestId="2"><Data><Newsletter type="signin"><Email>x@y.de</Email></Newsletter></Data></AppClientDataPostRequest>)"
            << R"(<AppClientDataPostRequest RequestId="2"><Data><Newsletter type="***"><Email>***</Email></Newsletter></Data></AppClientDataPostRequest>)";
    }
    void redactSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Trace::Redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(FoundationTest)
#include "tst_foundation.moc"
