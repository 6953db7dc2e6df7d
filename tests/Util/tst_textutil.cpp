// Text-layout markup to rich text and plain text: paragraphs, character formats, links, breaks,
// unknown elements, malformed markup, and texts that try to smuggle in markup of their own.
#include "Util/TextUtil.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace Tavlo::Util;

namespace {
// Table-driven cases feed small markup strings to the TextUtil converters and compare the output
// with exact strings, so even the order of style properties counts. Most rows wrap their body in a
// common root element through InMarkup; rows about the root itself or about malformed input pass
// the whole string. The nesting cases check very deep input and the depth measure separately. The
// last case loads converted rich text into a QTextDocument and inspects its blocks and fragments,
// which shows that the generated HTML is also understood by Qt.
const QString Root = QStringLiteral("<Markup xmlns=\"urn:x-tavlo:markup\">%1</Markup>");

QString InMarkup(const QString& body)
{
    // The body goes in unescaped, so rows must write entities such as &amp;amp; themselves.
    return Root.arg(body);
}

// The runs of the rendered document, as Text.RichText lays them out.
QList<QTextFragment> Fragments(const QTextDocument& document)
{
    QList<QTextFragment> fragments;
    // A block is a paragraph; its iterator yields one fragment for each stretch of text with the
    // same character format.
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments << it.fragment();
    return fragments;
}
} // namespace

class TextUtilTest : public QObject
{
    Q_OBJECT
private slots:
    void plainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("plain");
        QTest::newRow("paragraphs") << InMarkup("<p>One</p><p>Two</p>") << "One\nTwo";
        // Indentation and line breaks between the p elements must not turn into text or extra
        // lines.
        QTest::newRow("layout whitespace between paragraphs")
            << InMarkup("\n  <p>One</p>\n  <p>Two</p>\n") << "One\nTwo";
        // The lone blank between the two spans is significant and must survive, unlike the
        // whitespace between paragraphs.
        QTest::newRow("spans joined")
            << InMarkup("<p><span>Hello</span> <span fontWeight=\"bold\">World</span></p>") << "Hello World";
        QTest::newRow("blanks collapsed and trimmed") << InMarkup("<p>  a \n\t b  </p>") << "a b";
        QTest::newRow("br and tab") << InMarkup("<p>a<br/>b<tab/>c</p>") << "a\nb\tc";
        QTest::newRow("link keeps its text")
            << InMarkup("<p>see <a href=\"http://x.example\">here</a></p>") << "see here";
        // Both the unknown element and the i nested in it lose only their tags, so a, b and c join
        // up.
        QTest::newRow("unknown element keeps its text")
            << InMarkup("<p>a<strange>b<i>c</i></strange></p>") << "abc";
        // Three paragraphs are joined by two newlines; the middle one adds no text, which leaves
        // the blank line.
        QTest::newRow("empty paragraph keeps its line") << InMarkup("<p>a</p><p/><p>b</p>") << "a\n\nb";
        // The prefixed p elements still count as paragraphs, hence the newline between a and b.
        QTest::newRow("prefixed names") << "<m:Markup xmlns:m=\"urn:m\"><m:p>a</m:p><m:p>b</m:p></m:Markup>"
                                        << "a\nb";
        QTest::newRow("root name not checked") << "<anything><p>a</p></anything>"
                                               << "a";
        // The div adds no line of its own: three paragraphs give two newlines, whether or not they
        // sit inside it.
        QTest::newRow("paragraphs inside a div")
            << InMarkup("<div><p>a</p><p>b</p></div><p>c</p>") << "a\nb\nc";
        QTest::newRow("text outside paragraphs") << InMarkup("loose <span>text</span>") << "loose text";
        QTest::newRow("entities and cdata") << InMarkup("<p>a &amp; b <![CDATA[<c>]]></p>") << "a & b <c>";
        QTest::newRow("no paragraphs") << "<Markup/>"
                                       << "";
        QTest::newRow("null") << QString() << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("one blank") << " " << QString();
        // Input that does not parse comes back unchanged, tags included, so no text disappears.
        QTest::newRow("not well-formed shown as written") << "<p>a<b</p>"
                                                          << "<p>a<b</p>";
        QTest::newRow("plain words are not markup") << "Just words"
                                                    << "Just words";
        // An XML document has a single root, so this is not well-formed; returning it as written
        // keeps the second paragraph.
        QTest::newRow("second root would be lost") << "<p>a</p><p>b</p>"
                                                   << "<p>a</p><p>b</p>";
    }
    void plainText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, plain);
        const QString got = TextUtil::ConvertMarkupToPlainText(markup);
        QCOMPARE(got, plain);
        // QCOMPARE treats a null and an empty QString as equal, so nullness needs its own check.
        QCOMPARE(got.isNull(), plain.isNull());
    }

    void richText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("rich");
        QTest::newRow("paragraphs") << InMarkup("<p>One</p><p>Two</p>") << "<p>One</p><p>Two</p>";
        // Underline and lineThrough merge into one text-decoration, the colour comes out in lower
        // case and the bare size 14 gains the px unit.
        QTest::newRow("span formats")
            << InMarkup("<p><span fontWeight=\"bold\" fontStyle=\"italic\" textDecoration=\"underline\" "
                        "lineThrough=\"true\" color=\"#FF0000\" fontSize=\"14\">x</span></p>")
            << "<p><span style=\"font-weight:bold;font-style:italic;text-decoration:underline line-through;"
               "color:#ff0000;font-size:14px\">x</span></p>";
        // Formats on the p are written on a span around each run. For b, fontWeight normal removes
        // the inherited bold instead of emitting a property, while the colour still carries over;
        // the 0x form of the colour becomes a # form.
        QTest::newRow("formats inherited and undone")
            << InMarkup("<p fontWeight=\"bold\" color=\"0x00FF00\">a<span fontWeight=\"normal\">b</span></p>")
            << "<p><span style=\"font-weight:bold;color:#00ff00\">a</span><span "
               "style=\"color:#00ff00\">b</span></p>";
        QTest::newRow("alignment") << InMarkup("<p textAlign=\"center\">a</p><p textAlign=\"end\">b</p>")
                                   << "<p align=\"center\">a</p><p align=\"right\">b</p>";
        // Parsing turns &amp;amp; into a plain &, so the converter has to escape it again when it
        // writes the href.
        QTest::newRow("link") << InMarkup("<p><a href=\"https://x.example/?a=1&amp;b=2\">go</a></p>")
                              << "<p><a href=\"https://x.example/?a=1&amp;b=2\">go</a></p>";
        QTest::newRow("mail and phone links")
            << InMarkup("<p><a href=\"mailto:a@x.example\">m</a><a href=\"tel:+49301234\">t</a></p>")
            << "<p><a href=\"mailto:a@x.example\">m</a><a href=\"tel:+49301234\">t</a></p>";
        // HTML collapses a tab to a blank, so it is wrapped in a span that preserves whitespace.
        QTest::newRow("br and tab") << InMarkup("<p>a<br/>b<tab/>c</p>")
                                    << "<p>a<br/>b<span style=\"white-space:pre\">\t</span>c</p>";
        QTest::newRow("empty paragraph") << InMarkup("<p/>") << "<p>&nbsp;</p>";
        QTest::newRow("empty") << ""
                               << "";
        // The bare & and the unfinished b tag make this malformed. The source is escaped and shown
        // literally, with pre-wrap keeping its blanks and line breaks.
        QTest::newRow("not well-formed shown escaped")
            << "<p>a & <b</p>"
            << "<p style=\"white-space:pre-wrap\">&lt;p&gt;a &amp; &lt;b&lt;/p&gt;</p>";
        // Hostile texts and attributes stay text.
        QTest::newRow("escaped markup in text")
            << InMarkup("<p>&lt;img src=x onerror=alert(1)&gt; &amp;amp;</p>")
            << "<p>&lt;img src=x onerror=alert(1)&gt; &amp;amp;</p>";
        // The anchor is dropped but its text stays.
        QTest::newRow("script href is no link")
            << InMarkup("<p><a href=\"javascript:alert(1)\">x</a></p>") << "<p>x</p>";
        QTest::newRow("file and relative hrefs are no links")
            << InMarkup("<p><a href=\"file:///etc/passwd\">a</a><a href=\"/local\">b</a></p>") << "<p>ab</p>";
        // Single quotes let the XML value hold raw double quotes. The output attribute is
        // delimited by double quotes, so each one is written as %22.
        QTest::newRow("quote in href cannot leave the attribute")
            << InMarkup("<p><a href='http://x.example/\"onclick=\"y'>q</a></p>")
            << "<p><a href=\"http://x.example/%22onclick=%22y\">q</a></p>";
        // The colour and the size are not plain values and are dropped whole. The font family is
        // filtered instead: Arial';}<x loses the quote, semicolon, brace and angle bracket and
        // leaves Arialx.
        QTest::newRow("style values are checked")
            << InMarkup("<p><span color=\"red;background:url(x)\" fontSize=\"12px;x\" "
                        "fontFamily=\"Arial';}&lt;x\">a</span></p>")
            << "<p><span style=\"font-family:'Arialx'\">a</span></p>";
    }
    void richText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, rich);
        QCOMPARE(TextUtil::ConvertMarkupToRichText(markup), rich);
    }

    // Markup nested deeper than any layout needs keeps its text and does not exhaust the stack.
    void deepNestingKeepsText_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("spans") << "<span>"
                               << "</span>";
        QTest::newRow("containers") << "<div>"
                                    << "</div>";
    }
    void deepNestingKeepsText()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        const int depth = 50000;
        // The 50000 wrappers are properly closed, so this is well-formed and cannot pass by way of
        // the malformed-text fallback.
        const QString markup = "<Markup>" + open.repeated(depth) + "<p>deep <b>text</b></p>" +
                               close.repeated(depth) + "</Markup>";
        QCOMPARE(TextUtil::ConvertMarkupToPlainText(markup), QString("deep text"));
        // Only the text is checked here; finding it in one piece also means no tag for the b
        // stands between the two words.
        QVERIFY(TextUtil::ConvertMarkupToRichText(markup).contains("deep text"));
    }

    // How deep the tags of layout markup or HTML nest, told in one pass, with the limit itself
    // (2 here) and one past it.
    void nestingDepth_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("deeper"); // than 2
        // a is level 1 and b level 2, which equals the limit and so is not deeper.
        QTest::newRow("at the limit") << "<a><b>x</b></a>" << false;
        QTest::newRow("one past") << "<a><b><c>x</c></b></a>" << true;
        QTest::newRow("unclosed tags nest") << "<b><i><u>x" << true;
        // Each b closes before the next opens, so the depth returns to 1 and never passes 2.
        QTest::newRow("siblings do not") << "<p><b>1</b><b>2</b><b>3</b></p>" << false;
        // p and b already reach 2; br, img and the self-closed tab hold no content and must not
        // count as a third level.
        QTest::newRow("void and self-closed") << "<p><b><br><img src='a'><tab/>x</b></p>" << false;
        // A new p implicitly closes the open one, as in HTML, so the depth stays at div plus one
        // p.
        QTest::newRow("open p ends the one before") << "<div><p>1<p>2<p>3</div>" << false;
        // Nothing is open for three of these closing tags; the single p makes the greatest depth
        // 1.
        QTest::newRow("stray closing tags") << "</b></i><p>x</p></u>" << false;
        QTest::newRow("> inside a quoted value") << "<a><b title='x>y'><c>x</c></b></a>" << true;
        // Only the a counts, since the b and c tags inside the comment and the CDATA section are
        // not elements.
        QTest::newRow("comment and CDATA hide tags") << "<a><!-- <b><c> --><![CDATA[<b><c>]]>x</a>" << false;
        // A < followed by a blank, a digit or another < does not open a tag, which leaves just the
        // a.
        QTest::newRow("comparison is no tag") << "<a>1 < 2 <3 <</a>" << false;
        // m:a and m:b make 2, and the self-closed m:c adds no level.
        QTest::newRow("prefixed names") << "<m:a><m:b><m:c/></m:b></m:a>" << false;
    }
    void nestingDepth()
    {
        QFETCH(QString, markup);
        // QTEST compares the result with the current row's value in the named column.
        QTEST(TextUtil::NestsDeeperThan(markup, 2), "deeper");
    }

    // What the rich-text display makes of the result, which is what the user sees.
    void richTextRenders()
    {
        QTextDocument document;
        document.setHtml(TextUtil::ConvertMarkupToRichText(
            InMarkup("<p textAlign=\"right\"><span fontWeight=\"bold\" color=\"#336699\">Bold</span> plain "
                     "<a href=\"http://x.example/\"><span fontStyle=\"italic\">link</span></a></p>"
                     "<p>&lt;b&gt;not bold&lt;/b&gt;</p>")));
        QCOMPARE(document.blockCount(), 2);
        // AlignAbsolute lies inside the horizontal mask and Qt may set it along with AlignRight,
        // so it is cleared before comparing.
        QCOMPARE(document.begin().blockFormat().alignment() & ~Qt::AlignAbsolute & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(document.toPlainText(), QString("Bold plain link\n<b>not bold</b>"));
        const QList<QTextFragment> fragments = Fragments(document);
        // Three runs in the first paragraph (bold, plain, link) and one in the second.
        QCOMPARE(fragments.size(), 4);
        QCOMPARE(fragments[0].text(), QString("Bold"));
        QVERIFY(fragments[0].charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(fragments[0].charFormat().foreground().color(), QColor(0x336699));
        // The blanks around the word belong to the unformatted run, not to its bold or linked
        // neighbours.
        QCOMPARE(fragments[1].text(), QString(" plain "));
        QVERIFY(fragments[1].charFormat().fontWeight() < QFont::Bold);
        QCOMPARE(fragments[2].text(), QString("link"));
        QVERIFY(fragments[2].charFormat().isAnchor());
        QCOMPARE(fragments[2].charFormat().anchorHref(), QString("http://x.example/"));
        QVERIFY(fragments[2].charFormat().fontItalic());
        // The escaped tags arrive as literal characters, and the weight below bold confirms they
        // were not interpreted.
        QCOMPARE(fragments[3].text(), QString("<b>not bold</b>"));
        QVERIFY(fragments[3].charFormat().fontWeight() < QFont::Bold);
    }
};

// QTextDocument needs fonts, so this test requires a GUI application object rather than the
// guiless main.
QTEST_MAIN(TextUtilTest)
#include "tst_textutil.moc"
