// The news feed reader against the shapes feeds come in: encodings, date forms, the RSS and Atom
// dialects and their namespaces, relative addresses, where pictures and bodies are found, markup
// that is cut off, text that is not quite XML, and nesting far deeper than any feed needs.
#include "NewsFeed.h"

#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTest>

using namespace Tavlo::Service;

namespace {

const QUrl FeedUrl(QStringLiteral("http://feeds.test/dir/news.xml"));

// Takes and returns bytes rather than a QString, so that rows can pass text in any encoding
// through unchanged. The namespaces argument goes straight behind the version attribute and
// therefore has to begin with a space.
QByteArray Rss(const QByteArray& item, const QByteArray& namespaces = {})
{
    return "<rss version=\"2.0\"" + namespaces + "><channel><title>T</title><item>" + item +
           "</item></channel></rss>";
}

// The BOM is written because of the flag. The UTF-16 rows need it, since their XML declaration
// names no byte order.
QByteArray Encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// The first item as the service writes it: "Name=text;" per child.
QString FirstWritten(const QByteArray& feed, QString* error)
{
    const auto items = NewsFeed::Parse(feed, error);
    // A failed parse and a feed without items both end here. No expected string equals "(none)",
    // so either case fails its row instead of reading a first item that does not exist.
    if (!items || items->empty()) return QStringLiteral("(none)");
    auto rss = Tavlo::Util::XmlElement::Create("RSS");
    // Parse is not given the feed's address, so what is relative to it can only be resolved here.
    NewsFeed::Write(rss, *items, 1, FeedUrl);
    QString text;
    // Joining the children in document order makes each expected string check their order and
    // their absence as well as their text: an item without a link must simply have no "Link="
    // part.
    for (const auto& c : rss.FirstChild("RSSNews").Children())
        text += c.Name() + u'=' + c.Text() + u';';
    return text;
}

// Depth 2 with <b> and </b> around x gives <b><b>x</b></b>. One repeated closing tag is enough
// because every level is the same element.
QString Nested(const QString& open, const QString& close, int depth, const QString& inner)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data fills its
// table first. QFETCH and QTEST find columns by name at run time, so a renamed column has to be
// renamed in both functions.
class NewsFeedTest : public QObject
{
    Q_OBJECT

private slots:
    // Together the rows fix an order of precedence: a BOM beats the XML declaration, which beats
    // the HTTP charset. Without any of them the bytes are read as UTF-8 if they are valid UTF-8,
    // otherwise as windows-1252.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("title");
        // The bytes 80, 93 and 94 are the euro sign and curly quotes in windows-1252 but control
        // characters in real ISO-8859-1. They are what tells the two apart; the accented letters
        // are the same in both.
        const QByteArray latin = Rss("<title>Caf\xe9 M\xfcller \x80 \x93zitiert\x94</title>");
        const QString latinTitle = QStringLiteral("Café Müller € “zitiert”");
        QTest::newRow("ISO-8859-1 declared, read as windows-1252")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin << QByteArray() << latinTitle;
        QTest::newRow("windows-1252 declared")
            << "<?xml version='1.0' encoding='windows-1252'?>" + latin << QByteArray() << latinTitle;
        // An E9 byte followed by a space cannot occur in UTF-8, which is what triggers the
        // fallback.
        QTest::newRow("nothing declared, no UTF-8") << latin << QByteArray() << latinTitle;
        const QByteArray koi8 = Rss("<title>\xf0\xd2\xc9\xd7\xc5\xd4</title>"); // "Привет"
        // The charset value is in quotes here, and they must not become part of the name that is
        // looked up.
        QTest::newRow("HTTP charset")
            << koi8 << QByteArray("text/xml; charset=\"KOI8-R\"") << QStringLiteral("Привет");
        // The header claims UTF-8 although the bytes are KOI8-R, so the title is right only if the
        // declaration wins.
        QTest::newRow("declaration before HTTP charset")
            << "<?xml version=\"1.0\" encoding=\"koi8-r\"?>" + koi8 << QByteArray("text/xml; charset=utf-8")
            << QStringLiteral("Привет");
        // Two bytes make one character here, so the four bytes have to give two syllables.
        QTest::newRow("EUC-KR") << "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>" +
                                       Rss("<title>\xc7\xd1\xb1\xb9</title>")
                                << QByteArray() << QStringLiteral("한국");
        // Rss returns UTF-8 bytes, which are turned back into text so that Encoded can write the
        // same document in both byte orders.
        const QString wide = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                             QString::fromUtf8(Rss("<title>Grüß Gott €</title>"));
        QTest::newRow("UTF-16LE with BOM")
            << Encoded(wide, "UTF-16LE") << QByteArray() << QStringLiteral("Grüß Gott €");
        QTest::newRow("UTF-16BE with BOM")
            << Encoded(wide, "UTF-16BE") << QByteArray() << QStringLiteral("Grüß Gott €");
        // If the declaration won, each two-byte letter would come out as two characters, "ü" as
        // "Ã¼".
        QTest::newRow("UTF-8 BOM before a wrong declaration")
            << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Rss("<title>Grüß</title>")
            << QByteArray() << QStringLiteral("Grüß");
        QTest::newRow("UTF-8 undeclared")
            << Rss("<title>Grüß €</title>") << QByteArray("text/xml") << QStringLiteral("Grüß €");
        // A label nobody knows must not fail the parse; it counts as if nothing usable had been
        // declared.
        QTest::newRow("unknown label: UTF-8")
            << "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>" + Rss("<title>Grüß</title>") << QByteArray()
            << QStringLiteral("Grüß");
    }
    void encodings()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QByteArray, contentType);
        QString error;
        const auto items = NewsFeed::Parse(feed, &error, contentType);
        // Also guards the next line, since front() on an empty list is undefined.
        QVERIFY2(items && items->size() == 1, qPrintable(error));
        QTEST(items->front().title, "title");
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: not a date
        // Offsets are subtracted: 09:00 at +0100 is 08:00 UTC, and at EST, five hours behind,
        // 14:00 UTC. The single letters follow the signs printed in RFC 822, so A is -1 and gives
        // 10:00, while Y is +12 and gives 21:00 the day before. J is not assigned and makes the
        // date invalid, as does an unknown zone name, but a missing zone means UTC. The largest
        // offset accepted is 18 hours. A two-digit 26 is 2026, and a date alone is midnight UTC.
        const std::pair<const char*, const char*> rows[] = {
            {"Tue, 22 Dec 2026 09:00:00 +0100", "2026-12-22T08:00:00Z"},
            {"22 Dec 2026 09:00:00 GMT", "2026-12-22T09:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 UT", "2026-12-22T09:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 Z", "2026-12-22T09:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 EST", "2026-12-22T14:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 EDT", "2026-12-22T13:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 CST", "2026-12-22T15:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 MDT", "2026-12-22T15:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 PST", "2026-12-22T17:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 PDT", "2026-12-22T16:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 A", "2026-12-22T10:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 M", "2026-12-22T21:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 N", "2026-12-22T08:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 Y", "2026-12-21T21:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 -0330", "2026-12-22T12:30:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 +1800", "2026-12-21T15:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 +1801", ""},
            {"Tue, 22 Dec 26 09:00 +0100", "2026-12-22T08:00:00Z"},
            {"Tuesday, 22 December 2026 09:00:00 GMT (Winter)", "2026-12-22T09:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00", "2026-12-22T09:00:00Z"},
            {"Tue, 22 Dec 2026 09:00:00 J", ""},
            {"Tue, 22 Dec 2026 09:00:00 XYZ", ""},
            {"Tue, 32 Dec 2026 09:00:00 GMT", ""},
            {"Tue, 22 Dec 2026 24:00:00 GMT", ""},
            {"2026-12-22T09:00:00+01:00", "2026-12-22T08:00:00Z"},
            {"2026-12-22T08:00:00.5Z", "2026-12-22T08:00:00Z"},
            {"2026-12-22T08:00Z", "2026-12-22T08:00:00Z"},
            {"2026-12-22", "2026-12-22T00:00:00Z"},
            {"gestern", ""},
        };
        // The date text doubles as the row's name in the test output. Latin-1 is enough because
        // the table is plain ASCII.
        for (const auto& [text, utc] : rows)
            QTest::newRow(text) << QString::fromLatin1(text) << QString::fromLatin1(utc);
    }
    void dates()
    {
        QFETCH(QString, text);
        const QDateTime d = NewsFeed::ParseDate(text);
        // An invalid date becomes the empty string the table uses for "not a date". Qt::ISODate
        // prints whole seconds, which is why the row with .5 seconds expects 08:00:00.
        QTEST(d.isValid() ? d.toUTC().toString(Qt::ISODate) : QString(), "utc");
    }

    // In UTC the items are at 14:00 (a), 15:00 (b) and 15:30 (c), and the newest comes first. That
    // is the reverse of their order in the feed, and comparing local clock times would put c last,
    // so only converted dates give this result.
    void dateFormsSortTheItems()
    {
        const QByteArray feed = "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>"
                                "<item><title>a</title><pubDate>22 Dec 2026 09:00:00 EST</pubDate></item>"
                                "<item><title>b</title><dc:date>2026-12-22T15:00:00Z</dc:date></item>"
                                "<item><title>c</title><pubDate>Tue, 22 Dec 2026 08:30 PDT</pubDate></item>"
                                "</channel></rss>";
        QString error;
        const auto items = NewsFeed::Parse(feed, &error);
        QVERIFY2(items, qPrintable(error));
        QStringList titles;
        for (const auto& i : *items)
            titles << i.title;
        QCOMPARE(titles, QStringList({"c", "b", "a"}));
    }

    void dialects_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("first"); // the first item as written for FeedUrl

        QTest::newRow("RSS 0.91")
            << QByteArray("<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
                          "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">"
                          "<rss version=\"0.91\"><channel><title>T</title><item>"
                          "<title>Alt</title><link>http://x.test/a</link>"
                          "<description>Text</description></item></channel></rss>")
            << "Title=Alt;Description=Text;Link=http://x.test/a;";
        // Plain RSS 2.0 elements have no namespace. This one has to count as RSS's own, unlike the
        // extension namespaces further down.
        QTest::newRow("RSS 2.0 in its early namespace")
            << QByteArray("<rss version=\"2.0\" xmlns=\"http://backend.userland.com/rss2\"><channel><item>"
                          "<title>Frueh</title><description>d</description></item></channel></rss>")
            << "Title=Frueh;Description=d;";
        // The reference stays in the title as literal text, so a document type cannot make the
        // text grow.
        QTest::newRow("entities of the document type are not expanded")
            << QByteArray("<!DOCTYPE rss [<!ENTITY boom \"BOOM BOOM\">]><rss version=\"2.0\"><channel><item>"
                          "<title>a &boom; b</title></item></channel></rss>")
            << "Title=a &boom; b;";
        // The items are siblings of the channel here, so looking only inside the channel would
        // find none.
        QTest::newRow("RSS 1.0, items beside the channel")
            << QByteArray(
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                   "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"http://x.test/\"><title>T</title>"
                   "</channel><item rdf:about=\"http://x.test/1\"><title>Eins</title>"
                   "<link>http://x.test/1</link><description>&lt;b&gt;fett&lt;/b&gt;</description></item>"
                   "</rdf:RDF>")
            << "Title=Eins;Description=<b>fett</b>;Link=http://x.test/1;";
        QTest::newRow("RSS 0.90")
            << QByteArray(
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                   "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\"><channel><title>T</title></channel>"
                   "<item><title>Alt</title><link>http://x.test/alt</link></item></rdf:RDF>")
            << "Title=Alt;Link=http://x.test/alt;";
        // Two layers are undone: XML turns "&amp;amp;" into "&amp;", and HTML turns that into "&".
        // The title ends up as plain text without its tags, while the content keeps its markup.
        QTest::newRow("Atom 0.3 escaped HTML")
            << QByteArray("<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><entry>"
                          "<title type=\"text/html\" mode=\"escaped\">&lt;b&gt;Fondue&lt;/b&gt; &amp;amp; "
                          "Wein</title>"
                          "<link rel=\"alternate\" type=\"text/html\" href=\"http://x.test/f\"/>"
                          "<content type=\"text/html\" mode=\"escaped\">&lt;p&gt;Mit "
                          "&lt;i&gt;K&amp;auml;se&lt;/i&gt;"
                          "&lt;/p&gt;</content></entry></feed>")
            << "Title=Fondue & Wein;Description=<p>Mit <i>Käse</i></p>;Link=http://x.test/f;";
        // Decoding yields UTF-8 bytes that are then read as HTML, so the tags survive as markup.
        QTest::newRow("Atom 0.3 base64")
            << QByteArray("<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><entry><title>B</title>"
                          "<content type=\"text/html\" mode=\"base64\">" +
                          QByteArray("<p>Gr\xc3\xbc\xc3\x9f <b>dich</b></p>").toBase64() +
                          "</content></entry></feed>")
            << "Title=B;Description=<p>Grüß <b>dich</b></p>;";
        // The div is only Atom's wrapper and is left out of the body; what it contains is kept.
        QTest::newRow("Atom 0.3 inline XHTML")
            << QByteArray("<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><entry><title>X</title>"
                          "<content type=\"application/xhtml+xml\" mode=\"xml\"><div "
                          "xmlns=\"http://www.w3.org/1999/xhtml\">"
                          "<p>Eins <em>zwei</em></p></div></content></entry></feed>")
            << "Title=X;Description=<p>Eins <em>zwei</em></p>;";
        // Content with a src has no text of its own, so the summary steps in. A summary without a
        // type is plain text, and its angle brackets are escaped again so that they show as
        // characters and not as a tag.
        QTest::newRow("Atom 1.0 xhtml title and out-of-line content")
            << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title type=\"xhtml\"><div "
                          "xmlns=\"http://www.w3.org/1999/xhtml\">Neu <b>heute</b></div></title>"
                          "<content src=\"http://x.test/c\" type=\"text/html\"/><summary>kurz "
                          "&lt;gefasst&gt;</summary>"
                          "</entry></feed>")
            << "Title=Neu heute;Description=kurz &lt;gefasst&gt;;";
        // A link without a rel attribute counts as the entry's page.
        QTest::newRow("Atom without namespace")
            << QByteArray("<feed><entry><title>Ohne</title><link href=\"http://x.test/o\"/></entry></feed>")
            << "Title=Ohne;Link=http://x.test/o;";
        // The foreign titles follow the real one and the foreign description precedes the real
        // one, so neither "first wins" nor "last wins" would pass.
        QTest::newRow("media:title and an extension's description replace nothing")
            << Rss("<title>Echt</title><media:title>Bildtitel</media:title><ext:title>Nein</ext:title>"
                   "<ext:description>Nein</ext:description><description>Ja</description>",
                   " xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns:ext=\"urn:x-ext\"")
            << "Title=Echt;Description=Ja;";
        // The encoded element without a namespace comes later and must not replace the one that
        // has the right namespace under an unusual prefix.
        QTest::newRow("namespaces by their name, not their prefix")
            << Rss("<title>P</title><c:encoded>&lt;p&gt;Voll&lt;/p&gt;</c:encoded><encoded>Falsch</encoded>"
                   "<description>Kurz</description>",
                   " xmlns:c=\"http://purl.org/rss/1.0/modules/content/\"")
            << "Title=P;Description=<p>Voll</p>;";
        QTest::newRow("a foreign prefix named content")
            << Rss("<title>F</title><content:encoded>Falsch</content:encoded><description>Richtig</"
                   "description>",
                   " xmlns:content=\"urn:x-other\"")
            << "Title=F;Description=Richtig;";
        QTest::newRow("xml:base, nested and relative")
            << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://base.test/blog/\">"
                          "<entry xml:base=\"2026/\"><title>B</title><link href=\"post-1\"/>"
                          "<link rel=\"enclosure\" type=\"image/png\" href=\"/bilder/p.png\"/>"
                          "<content type=\"html\">&lt;a "
                          "href=\"../ueber\"&gt;mehr&lt;/a&gt;</content></entry></feed>")
            << "Title=B;Image=http://base.test/bilder/p.png;Description=<a "
               "href=\"http://base.test/blog/ueber\">"
               "mehr</a>;Link=http://base.test/blog/2026/post-1;";
        // After unescaping, the address contains a single "&", which is escaped once more when the
        // attribute is written. "//cdn.test/x" borrows only the scheme. The mailto link loses its
        // address but keeps its text.
        QTest::newRow("relative to the feed's address, also in the description")
            << Rss("<title>R</title><link>/artikel/1</link><description>&lt;a "
                   "href=\"mehr.html?a=1&amp;amp;b=2\"&gt;"
                   "mehr&lt;/a&gt; &lt;a href=\"//cdn.test/x\"&gt;cdn&lt;/a&gt; &lt;a "
                   "href=\"mailto:x@y.test\"&gt;m"
                   "&lt;/a&gt;</description>")
            << "Title=R;Description=<a href=\"http://feeds.test/dir/mehr.html?a=1&amp;b=2\">mehr</a> "
               "<a href=\"http://cdn.test/x\">cdn</a> <a>m</a>;Link=http://feeds.test/artikel/1;";
        // A guid counts as a permalink unless isPermaLink says otherwise, and the next two rows
        // show the exceptions.
        QTest::newRow("permalink guid as link")
            << Rss("<title>G</title><guid>https://x.test/p/1</guid>") << "Title=G;Link=https://x.test/p/1;";
        QTest::newRow("guid that is no permalink")
            << Rss("<title>G</title><guid isPermaLink=\"false\">https://x.test/p/2</guid>") << "Title=G;";
        QTest::newRow("guid that is no address")
            << Rss("<title>G</title><guid>urn:uuid:1234</guid>") << "Title=G;";
        // The guid stands first in the item, so this checks preference and not position.
        QTest::newRow("link before guid")
            << Rss("<title>G</title><guid>https://x.test/guid</guid><link>https://x.test/link</link>")
            << "Title=G;Link=https://x.test/link;";
        const QByteArray media = " xmlns:media=\"http://search.yahoo.com/mrss/\"";
        // In this row and the next the less preferred picture comes first, so document order
        // cannot explain the result.
        QTest::newRow("picture: enclosure first")
            << Rss("<title>E</title><media:thumbnail url=\"http://x.test/t.jpg\"/>"
                   "<enclosure url=\"http://x.test/e.jpg\" type=\"image/jpeg\"/>",
                   media)
            << "Title=E;Image=http://x.test/e.jpg;";
        QTest::newRow("picture: media:content before thumbnail")
            << Rss("<title>E</title><media:thumbnail url=\"http://x.test/t.jpg\"/>"
                   "<media:content url=\"http://x.test/c.jpg\" medium=\"image\"/>",
                   media)
            << "Title=E;Image=http://x.test/c.jpg;";
        // The group's media:content is a video and is passed over, although it comes before the
        // thumbnail.
        QTest::newRow("picture: thumbnail in a group")
            << Rss("<title>E</title><media:group><media:content url=\"http://x.test/v.mp4\" "
                   "type=\"video/mp4\"/>"
                   "<media:thumbnail url=\"http://x.test/g.jpg\"/></media:group>",
                   media)
            << "Title=E;Image=http://x.test/g.jpg;";
        QTest::newRow("picture: a video's thumbnail")
            << Rss("<title>E</title><media:content url=\"http://x.test/v.mp4\" type=\"video/mp4\">"
                   "<media:thumbnail url=\"http://x.test/v.jpg\"/></media:content>",
                   media)
            << "Title=E;Image=http://x.test/v.jpg;";
        // Four candidates drop out before the match: the audio by its type, the file: address by
        // its scheme despite an image type, and the data: image in the body likewise; the later
        // 2.png loses to b/1.png. The description is written without its img elements.
        QTest::newRow("picture: the body's first, after an audio and a file enclosure")
            << Rss("<title>E</title><enclosure url=\"http://x.test/a.mp3\" type=\"audio/mpeg\"/>"
                   "<enclosure url=\"file:///etc/passwd\" type=\"image/jpeg\"/>"
                   "<description>&lt;p&gt;a&lt;img src=\"data:image/png;base64,AA\"&gt;&lt;img "
                   "src=\"b/1.png\"&gt;"
                   "&lt;img src=\"http://x.test/2.png\"&gt;&lt;/p&gt;</description>")
            << "Title=E;Image=http://feeds.test/dir/b/1.png;Description=<p>a</p>;";
        QTest::newRow("body: content:encoded before description")
            << Rss("<title>C</title><description>kurz</description><content:encoded><![CDATA[<p>lang</p>]]>"
                   "</content:encoded>",
                   " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"")
            << "Title=C;Description=<p>lang</p>;";
        QTest::newRow("body: xhtml:body")
            << Rss("<title>X</title><body xmlns=\"http://www.w3.org/1999/xhtml\"><p>Ganz "
                   "<b>voll</b></p></body>")
            << "Title=X;Description=<p>Ganz <b>voll</b></p>;";
        // A single space counts as empty; otherwise the item would be written with a blank body.
        QTest::newRow("body: an empty content:encoded gives way")
            << Rss("<title>C</title><content:encoded> </content:encoded><description>kurz</description>",
                   " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"")
            << "Title=C;Description=kurz;";
        // If embed were treated as an element waiting for its end tag, the "b" would vanish along
        // with it.
        QTest::newRow("markup: embed has no content")
            << Rss("<title>M</title><description>&lt;p&gt;a&lt;embed "
                   "src=\"x.swf\"&gt;b&lt;/p&gt;c</description>")
            << "Title=M;Description=<p>ab</p>c;";
        // The paragraph's end tag closes the object inside it too. Its fallback text is dropped,
        // and the next paragraph is read normally.
        QTest::newRow("markup: unclosed object ends with its parent")
            << Rss("<title>M</title><description>&lt;p&gt;a&lt;object data=\"x\"&gt;Ersatz&lt;param "
                   "name=\"p\"&gt;&lt;/p&gt;&lt;p&gt;weiter&lt;/p&gt;</description>")
            << "Title=M;Description=<p>a</p><p>weiter</p>;";
        // A "<" followed by a space starts no tag, and "&b=2" is no entity, so both stay as text.
        // The description is HTML and gets them escaped, while title and link are plain text.
        QTest::newRow("lenient: a bare & and <")
            << QByteArray("<rss version=\"2.0\"><channel><item><title>Tom & Jerry < 3</title>"
                          "<link>http://x.test/?a=1&b=2</link><description>AT&T &amp; 1 < 2</description>"
                          "</item></channel></rss>")
            << "Title=Tom & Jerry < 3;Description=AT&amp;T &amp; 1 &lt; 2;Link=http://x.test/?a=1&b=2;";
    }
    void dialects()
    {
        QFETCH(QByteArray, feed);
        QString error;
        QTEST(FirstWritten(feed, &error), "first");
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("clean");
        // No end tag and no parent closes this object, so everything after it belongs to it and is
        // dropped, the paragraph included.
        QTest::newRow("object at the top goes to the end") << "a<object>b<p>c</p>"
                                                           << "a";
        // The </b> inside the object must not close the outer <b>, or the last letter would fall
        // outside it.
        QTest::newRow("object closed by its end tag") << "<b>a<object><b>x</b></object>b</b>"
                                                      << "<b>ab</b>";
        // Inside a script the text </object> is not a tag. The object therefore ends only at the
        // second one, and "x" is dropped with it.
        QTest::newRow("script inside object") << "<p><object><script>'</object>'</script>x</object>y</p>"
                                              << "<p>y</p>";
        const QString b = QStringLiteral("<b>"), e = QStringLiteral("</b>");
        QTest::newRow("nesting at the limit")
            << Nested(b, e, NewsFeed::MaxDepth, "x") << Nested(b, e, NewsFeed::MaxDepth, "x");
        // The extra pair of tags is dropped but the text inside it stays, so the result equals the
        // row at the limit.
        QTest::newRow("one past the limit")
            << Nested(b, e, NewsFeed::MaxDepth + 1, "x") << Nested(b, e, NewsFeed::MaxDepth, "x");
    }
    void sanitize()
    {
        QFETCH(QString, html);
        QTEST(NewsFeed::SanitizeHtml(html), "clean");
    }

    // The depth counts elements below the title; the title, item, channel and rss around them do
    // not use up the limit. One level further the innermost text is lost, unlike in the HTML rows
    // above, yet the parse still succeeds. The spaces left on both sides of the gap become one,
    // giving "a b".
    void xmlNestingLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("title");
        QTest::newRow("at the limit") << NewsFeed::MaxDepth << "a tief b";
        QTest::newRow("one past") << NewsFeed::MaxDepth + 1 << "a b";
    }
    void xmlNestingLimit()
    {
        QFETCH(int, depth);
        const QByteArray title = Nested("<x>", "</x>", depth, "tief").toUtf8();
        QString error;
        const auto items = NewsFeed::Parse(Rss("<title>a " + title + " b</title>"), &error);
        QVERIFY2(items, qPrintable(error));
        QTEST(items->front().title, "title");
    }

    // Nesting far past the limit neither overflows the stack nor takes time that grows with its
    // square.
    void deepNesting_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("title");
        const int deep = 200'000;
        // The "y" lies far beyond the limit, so only the text before the nesting remains.
        QTest::newRow("RSS title")
            << Rss(("<title>T" + Nested("<x>", "</x>", deep, "y") + "</title>").toUtf8()) << "T";
        QTest::newRow("Atom xhtml content")
            << ("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>A</title><content "
                "type=\"xhtml\">" +
                Nested("<div>", "</div>", deep, "y") + "</content></entry></feed>")
                   .toUtf8()
            << "A";
        // The tags are escaped, so to the XML parser this is flat text and the nesting exists only
        // in the HTML. Searching 200,000 open elements for each of 200,000 unmatched ends would
        // take 40 billion steps.
        QTest::newRow("escaped HTML, ends that match nothing")
            << Rss(("<title>H</title><description>" + QStringLiteral("&lt;b&gt;").repeated(deep) +
                    QStringLiteral("&lt;/i&gt;").repeated(deep) + "</description>")
                       .toUtf8())
            << "H";
    }
    void deepNesting()
    {
        QFETCH(QByteArray, feed);
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto items = NewsFeed::Parse(feed, &error);
        QVERIFY2(items && items->size() == 1, qPrintable(error));
        QTEST(items->front().title, "title");
        // The bound is in milliseconds and deliberately loose, so that a slow machine passes while
        // quadratic work does not. The measured time is the failure message.
        QVERIFY2(timer.elapsed() < 10'000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(NewsFeedTest)
#include "tst_newsfeed.moc"
