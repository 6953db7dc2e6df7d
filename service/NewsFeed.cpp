/*
 * Turns the bytes of an RSS, RDF or Atom document into news items and writes such items out as
 * RSSNews elements. Parse drives the reading: DecodeText settles the encoding, the XML is parsed
 * (again after Repaired if that fails), and ReadItem condenses an item's children into title,
 * link, description, picture and date. HTML in titles and bodies goes through Walk, which
 * SanitizeHtml and PlainText share. One Scope per document caches namespaces and xml:base.
 * Addresses may leave Parse still relative; Write finishes them against the feed's address.
 */
#include "NewsFeed.h"

#include "Util/Trace.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace Tavlo::Service::NewsFeed {

namespace {

// ---- Encoding ------------------------------------------------------------------------------

// The converter's name for an encoding label, with the labels browsers read otherwise mapped
// (an ISO-8859-1 feed almost always holds windows-1252 quotes and euro signs).
QByteArray ConverterName(QByteArray label)
{
    // Labels are matched in lower case without surrounding blanks, so " UTF8 " finds the entry
    // "utf8" and comes out as "UTF-8".
    label = label.trimmed().toLower();
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9._:-]{1,40}$"));
    // An empty result means no usable label; DecodeText then moves on to its next candidate. A
    // missing declaration arrives here as an empty label and fails the same pattern.
    if (!valid.match(QString::fromLatin1(label)).hasMatch()) return {};
    static const QHash<QByteArray, QByteArray> aliases{
        {"iso-8859-1", "windows-1252"},
        {"iso8859-1", "windows-1252"},
        {"iso_8859-1", "windows-1252"},
        {"latin1", "windows-1252"},
        {"latin-1", "windows-1252"},
        {"l1", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"ascii", "windows-1252"},
        {"cp819", "windows-1252"},
        {"ibm819", "windows-1252"},
        {"iso-ir-100", "windows-1252"},
        {"csisolatin1", "windows-1252"},
        {"x-cp1252", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"iso-8859-9", "windows-1254"},
        {"iso8859-9", "windows-1254"},
        {"latin5", "windows-1254"},
        {"iso-8859-11", "windows-874"},
        {"tis-620", "windows-874"},
        {"euc-kr", "windows-949"},
        {"ks_c_5601-1987", "windows-949"},
        {"ksc5601", "windows-949"},
        {"cseuckr", "windows-949"},
        {"korean", "windows-949"},
        {"cp949", "windows-949"},
        {"gb2312", "GBK"},
        {"gb_2312-80", "GBK"},
        {"x-gbk", "GBK"},
        {"cp936", "GBK"},
        {"chinese", "GBK"},
        {"shift_jis", "windows-31j"},
        {"sjis", "windows-31j"},
        {"x-sjis", "windows-31j"},
        {"ms_kanji", "windows-31j"},
        {"utf8", "UTF-8"},
        {"unicode-1-1-utf-8", "UTF-8"},
    };
    // A label without an alias passes through unchanged; whether a converter exists for it is
    // found out in DecodedCleanly.
    return aliases.value(label, label);
}

// DecodeText asks this after WideEncodingOf has found no two- or four-byte form. A label that
// still claims one contradicts the bytes and is skipped. The comparison works on a lower-case copy
// because aliases may come back in upper case.
bool IsWideEncoding(const QByteArray& name)
{
    const QByteArray n = name.toLower();
    return n.startsWith("utf-16") || n.startsWith("utf-32") || n.startsWith("ucs-") || n == "unicode";
}

// The text when the bytes are well-formed in that encoding.
std::optional<QString> DecodedCleanly(const QByteArray& bytes, const QByteArray& name)
{
    if (name.isEmpty()) return std::nullopt;
    // Stateless makes a multi-byte sequence cut off at the end of the input count as an error
    // instead of being held back for a further call.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    // The decoding runs when the result is converted to QString, so hasError is meaningful only
    // after this line. Keeping the lazy result in an auto variable would test the flag too early.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Reads the encoding named in the XML declaration, quotes removed. The declaration has to be the
// very first thing in the bytes and end within the first 1024 of them; otherwise the result is
// empty.
QByteArray DeclaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml")) return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024) return {};
    static const QRegularExpression encoding(QStringLiteral("\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const auto m = encoding.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// Takes the charset parameter of a Content-Type header, quoted or not. The name must follow the
// start or a semicolon, so a parameter that merely ends in "charset" does not match. For example,
// text/xml; charset="ISO-8859-1" gives ISO-8859-1, which ConverterName then maps to windows-1252.
QByteArray HttpCharset(const QByteArray& contentType)
{
    static const QRegularExpression charset(QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = charset.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The UTF-16 or UTF-32 form a document starts in (by its byte-order mark or its first "<"), if any.
QByteArray WideEncodingOf(const QByteArray& b)
{
    // The length is passed explicitly because the patterns contain zero bytes, at which a plain
    // string comparison would stop.
    auto starts = [&](const char* p, qsizetype n) {
        return b.size() >= n && std::memcmp(b.constData(), p, n) == 0;
    };
    // The four-byte forms have to be tested first: the UTF-32LE mark FF FE 00 00 begins with the
    // UTF-16LE mark FF FE and would otherwise be taken for it.
    if (starts("\x00\x00\xFE\xFF", 4) || starts("\x00\x00\x00<", 4)) return "UTF-32BE";
    if (starts("\xFF\xFE\x00\x00", 4) || starts("<\x00\x00\x00", 4)) return "UTF-32LE";
    if (starts("\xFE\xFF", 2) || starts("\x00<\x00?", 4)) return "UTF-16BE";
    if (starts("\xFF\xFE", 2) || starts("<\x00?\x00", 4)) return "UTF-16LE";
    return {};
}

// ---- Lenient XML ---------------------------------------------------------------------------

bool IsNameStart(char c)
{
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted without checking
    // which character they form.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (uchar(c) >= 0x80);
}

// The text with every "<" that starts no markup and every "&" that starts no reference written as
// a character reference, comments and CDATA sections left as they are: what a lenient reader
// makes of a feed written by hand.
QByteArray Repaired(const QByteArray& x)
{
    // Text without stray characters comes out byte for byte the same. Parse relies on that: it
    // compares the result with its input to decide whether a second attempt is worth making.
    QByteArray out;
    out.reserve(x.size() + 64);
    const qsizetype n = x.size();
    // Copies from i up to and including the end mark and returns the index behind it. Without an
    // end mark the rest of the text is copied and n is returned, which ends the main loop.
    auto copyThrough = [&](qsizetype i, const char* end) {
        const qsizetype at = x.indexOf(end, i);
        const qsizetype stop = at < 0 ? n : at + qsizetype(std::strlen(end));
        out.append(x.constData() + i, stop - i);
        return stop;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = x[i];
        if (c == '<') {
            const QByteArrayView rest(x.constData() + i, n - i);
            if (rest.startsWith("<!--")) {
                i = copyThrough(i, "-->");
            } else if (rest.startsWith("<![CDATA[")) {
                i = copyThrough(i, "]]>");
            } else if (i + 1 < n &&
                       (IsNameStart(x[i + 1]) || x[i + 1] == '/' || x[i + 1] == '!' || x[i + 1] == '?')) {
                // Just the "<" is copied here; the rest of the tag runs through the loop as
                // ordinary characters. That way a bare "&" inside an attribute value is repaired
                // as well: "?x=1&y=2" becomes "?x=1&amp;y=2".
                out += c;
                ++i;
            } else {
                // Reached by "a < b" and "<3", where a blank or a digit follows. Something like "a
                // <b" still counts as markup.
                out += "&lt;";
                ++i;
            }
            continue;
        }
        if (c == '&') {
            // p looks ahead for the end of a possible reference, and -1 marks that there is none.
            // "&#xE4;" and "&nbsp;" reach a semicolon and stay; "Q&A" and "&#;" do not and get
            // "&amp;".
            qsizetype p = i + 1;
            if (p < n && x[p] == '#') {
                ++p;
                const bool hex = p < n && (x[p] == 'x' || x[p] == 'X');
                if (hex) ++p;
                const qsizetype digits = p;
                while (p < n && (hex ? std::isxdigit(uchar(x[p])) : std::isdigit(uchar(x[p]))))
                    ++p;
                // At least one digit is needed after "&#" or "&#x".
                if (p == digits) p = -1;
            } else if (p < n && IsNameStart(x[p])) {
                while (p < n && (std::isalnum(uchar(x[p])) || x[p] == '.' || x[p] == '-' || x[p] == '_'))
                    ++p;
            } else {
                p = -1;
            }
            out += (p > 0 && p < n && x[p] == ';') ? "&" : "&amp;";
            // Moves past the ampersand alone; the characters looked at above are copied by the
            // following rounds.
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---- Names and addresses -------------------------------------------------------------------

const QByteArray NsAtom10 = "http://www.w3.org/2005/Atom";
// Namespace names are compared byte for byte with what the document declares, so a trailing slash
// or "#" matters.
const QByteArray NsAtom03 = "http://purl.org/atom/ns#";
const QByteArray NsRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const QByteArray NsContent = "http://purl.org/rss/1.0/modules/content/";
const QByteArray NsDc = "http://purl.org/dc/elements/1.1/";
const QByteArray NsDcTerms = "http://purl.org/dc/terms/";
const QByteArray NsXhtml = "http://www.w3.org/1999/xhtml";
const QByteArray NsXml = "http://www.w3.org/XML/1998/namespace";

// Accepts the Media RSS namespace with and without its trailing slash, since a plain comparison
// would treat the two spellings as different vocabularies.
bool IsMedia(const QByteArray& ns)
{
    return ns == "http://search.yahoo.com/mrss/" || ns == "http://search.yahoo.com/mrss";
}

// The name behind the prefix: "media:content" gives "content". The pointer leads into the node's
// own name, so it must not outlive the document. Where the vocabulary matters, callers ask
// Scope::Namespace as well.
const char* LocalName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Compares the local name only, case-sensitively, and ignores the namespace.
bool Is(const pugi::xml_node& n, const char* local)
{
    return std::strcmp(LocalName(n), local) == 0;
}

// Looks at direct children only; text, CDATA and comments do not count. It tells markup written as
// real elements from markup escaped into text.
bool HasElementChild(const pugi::xml_node& n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

// Looks the attribute up by its full name, prefix included. A missing attribute, or a null node,
// gives an empty string, so callers cannot tell it from one written as empty.
QString Attr(const pugi::xml_node& n, const char* name)
{
    return QString::fromUtf8(n.attribute(name).value()).trimmed();
}

// Namespaces and xml:base of the elements of one document, each element's own declarations read
// once (a root with many attributes costs no more per lookup).
class Scope
{
public:
    QByteArray Namespace(const pugi::xml_node& n)
    {
        // Climbs from the element towards the root and takes the nearest declaration of its
        // prefix. An element without a prefix looks for the default namespace, stored under the
        // empty key.
        const char* name = n.name();
        const char* colon = std::strchr(name, ':');
        const QByteArray prefix = colon ? QByteArray(name, colon - name) : QByteArray();
        // The prefix "xml" is bound by the XML standard and needs no declaration in the document.
        if (prefix == "xml") return NsXml;
        for (pugi::xml_node a = n; a && a.type() == pugi::node_element; a = a.parent()) {
            const Declarations& d = Of(a);
            const auto it = d.namespaces.constFind(prefix);
            // An empty value also ends the search: xmlns="" switches the default namespace off for
            // the elements below it, whatever an ancestor declared.
            if (it != d.namespaces.constEnd()) return *it;
        }
        return {};
    }

    // The base that relative addresses inside n resolve against; empty when no xml:base is given
    // (they then resolve against the feed's address when written).
    QUrl Base(const pugi::xml_node& n)
    {
        // This reference is good only until the recursive call for the parent, which may insert
        // into the table and move its entries. That is why the entry is looked up again before it
        // is written.
        Declarations& d = Of(n);
        if (d.baseKnown) return d.base;
        const pugi::xml_node parent = n.parent();
        // The parent's base comes first because an inner xml:base may itself be relative to the
        // outer one. Since the result is cached, items under the same channel do not repeat the
        // climb.
        QUrl base = parent && parent.type() == pugi::node_element ? Base(parent) : QUrl();
        if (const pugi::xml_attribute xb = n.attribute("xml:base")) {
            const QUrl own(QString::fromUtf8(xb.value()).trimmed());
            base = base.isEmpty() ? own : base.resolved(own);
        }
        Declarations& again = Of(n); // the table may have grown meanwhile
        again.base = base;
        again.baseKnown = true;
        return base;
    }

private:
    struct Declarations
    {
        QHash<QByteArray, QByteArray> namespaces; // prefix ("" for the default) to its name
        QUrl base;
        bool baseKnown = false;
    };
    // Finds an element's entry or builds it from its xmlns attributes. Entries are keyed by the
    // node's address, so a Scope belongs to one parsed document and must not be reused for
    // another. The returned reference is valid until the next insertion.
    Declarations& Of(const pugi::xml_node& n)
    {
        const auto it = _Nodes.find(n.internal_object());
        if (it != _Nodes.end()) return *it;
        Declarations d;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            if (std::strcmp(name, "xmlns") == 0)
                d.namespaces.insert(QByteArray(), QByteArray(a.value()).trimmed());
            else if (std::strncmp(name, "xmlns:", 6) == 0)
                d.namespaces.insert(QByteArray(name + 6), QByteArray(a.value()).trimmed());
        }
        return *_Nodes.insert(n.internal_object(), std::move(d));
    }
    QHash<const void*, Declarations> _Nodes;
};

// An address of the feed resolved against its xml:base (it may stay relative).
QString Resolved(const QString& address, const QUrl& base)
{
    const QString trimmed = address.trimmed();
    // Without a base the text is returned as written, with no round trip through QUrl that might
    // respell it.
    if (trimmed.isEmpty() || base.isEmpty()) return trimmed;
    return base.resolved(QUrl(trimmed)).toString();
}

// A web address or a relative one: what may become a web address against the feed's own.
bool WebOrRelative(const QString& address)
{
    if (address.isEmpty()) return false;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // A bare path has no scheme and passes; "mailto:", "data:" or "javascript:" addresses do not.
    // This does not yet demand a host, which is left to WebAddress.
    return url.isValid() && (scheme.isEmpty() || scheme == u"http" || scheme == u"https");
}

// Both walkers guard this call with a flag of their own, so one deeply nested document yields at
// most one trace line per walk.
void TraceDropped()
{
    Util::Trace::Write(
        QStringLiteral("News feed: elements nested deeper than %1 levels dropped").arg(MaxDepth));
}

// Walks the nodes below n in document order without recursion: onText for text and CDATA,
// onOpen/onClose around each element. Elements more than MaxDepth levels down are left out.
template <typename OnText, typename OnOpen, typename OnClose>
void WalkXml(const pugi::xml_node& n, OnText onText, OnOpen onOpen, OnClose onClose)
{
    bool dropped = false;
    pugi::xml_node cur = n.first_child();
    // Children of n are at level 1; n itself is neither opened nor closed. A null n has no first
    // child, so nothing is called.
    int depth = 1;
    while (cur) {
        bool down = false;
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) {
            onText(cur);
        } else if (cur.type() == pugi::node_element) {
            // A dropped element is not entered, so its text goes too. Walk differs here: for HTML
            // nested too deep it keeps the text.
            if (depth > MaxDepth) {
                if (!dropped) TraceDropped();
                dropped = true;
            } else {
                onOpen(cur);
                down = bool(cur.first_child());
                // An element without children is closed at once, because the climb below closes
                // only elements it comes back up to.
                if (!down) onClose(cur);
            }
        }
        if (down) {
            cur = cur.first_child();
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling, closing each element it leaves. For
        // <p>a<b>c</b></p> below n, after "c" it closes b, then p, then meets n and ends the walk.
        // The test for n has to come before onClose, or n would be closed without having been
        // opened.
        while (cur && !cur.next_sibling()) {
            cur = cur.parent();
            --depth;
            if (cur == n) {
                cur = pugi::xml_node();
                break;
            }
            onClose(cur);
        }
        if (cur) cur = cur.next_sibling();
    }
}

// The text of an element, CDATA and nested text included.
QString TextOf(const pugi::xml_node& n)
{
    QString text;
    WalkXml(
        n, [&](const pugi::xml_node& t) { text += QString::fromUtf8(t.value()); },
        [](const pugi::xml_node&) {}, [](const pugi::xml_node&) {});
    return text;
}

// Inline markup (Atom xhtml content, XHTML bodies) as HTML text.
QString InnerXml(const pugi::xml_node& n)
{
    QString html;
    WalkXml(
        n, [&](const pugi::xml_node& t) { html += QString::fromUtf8(t.value()).toHtmlEscaped(); },
        [&](const pugi::xml_node& e) {
            // Prefixes are dropped from element names, so "xhtml:p" becomes "p" and is recognised
            // by Walk later. Text and attribute values were decoded by the XML parser and are
            // escaped again here. An empty element comes out as <br></br>; Walk drops that stray
            // end tag.
            html += u'<' + QString::fromUtf8(LocalName(e));
            for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
                html += u' ' + QString::fromUtf8(a.name()) + QStringLiteral("=\"") +
                        QString::fromUtf8(a.value()).toHtmlEscaped() + u'"';
            html += u'>';
        },
        [&](const pugi::xml_node& e) {
            html += QStringLiteral("</") + QString::fromUtf8(LocalName(e)) + u'>';
        });
    return html;
}

// The markup inside an XHTML wrapper: Atom's "div" (which is no part of the content) is left out.
QString XhtmlOf(const pugi::xml_node& n)
{
    pugi::xml_node only;
    int elements = 0;
    bool text = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            only = c;
            ++elements;
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            // Blank text between the tags is ignored, so a "div" indented on a line of its own
            // still counts as the only content.
            text = text || !QByteArray(c.value()).trimmed().isEmpty();
        }
    }
    // The wrapper is removed only when it is the single element and no other text stands beside
    // it. With two "div" elements, both belong to the content and stay.
    return elements == 1 && !text && Is(only, "div") ? InnerXml(only) : InnerXml(n);
}

// What an element of text holds, as HTML or as plain text; nullopt for content that is not text
// (a picture in base64, content kept elsewhere).
struct Text
{
    QString text;
    bool html = false;
};
std::optional<Text> TextConstruct(const pugi::xml_node& n)
{
    // A missing element gives nullopt, so ReadItem may pass an empty slot.
    if (!n) return std::nullopt;
    const QString type = Attr(n, "type").toLower();
    const QString mode = Attr(n, "mode").toLower(); // the older Atom's escaped, base64 or xml
    // The order of the tests matters: "text/html" and "text/xml" have to be recognised before the
    // general "text/" case, which would make them plain text.
    enum { Plain, Html, Xhtml } kind;
    if (type.isEmpty() || type == u"text" || type == u"text/plain")
        kind = Plain;
    else if (type == u"html" || type == u"text/html")
        kind = Html;
    else if (type == u"xhtml" || type == u"application/xhtml+xml" || type.endsWith(u"+xml") ||
             type.endsWith(u"/xml"))
        kind = Xhtml;
    else if (type.startsWith(u"text/"))
        kind = Plain;
    else if (mode == u"base64" || mode == u"escaped")
        kind = Html; // a media type the older Atom also used for markup
    else
        return std::nullopt;
    // With a "src" attribute the content lies at another address and the element itself has
    // nothing to show.
    if (n.attribute("src")) return std::nullopt;
    // Base64 is decoded first. Escaped or plain content is read as text. Xhtml, or html written as
    // real elements, is turned back into markup. So type "html" holding "&lt;b&gt;" yields "<b>"
    // through TextOf, while a real b element yields the same through XhtmlOf.
    QString raw;
    if (mode == u"base64")
        raw = QString::fromUtf8(QByteArray::fromBase64(TextOf(n).toLatin1()));
    else if (mode == u"escaped" || (kind == Plain && mode != u"xml"))
        raw = TextOf(n);
    else if (kind == Xhtml || HasElementChild(n))
        raw = XhtmlOf(n);
    else
        raw = TextOf(n);
    // Plain content in mode "xml" counts as HTML only if it has child elements, since XhtmlOf then
    // produced markup above.
    return Text{raw, kind != Plain || (mode == u"xml" && HasElementChild(n))};
}

// Reduces a title to one line of plain text. Text declared plain is not sent through PlainText, so
// a literal "<b>" in it remains visible.
QString TitleOf(const std::optional<Text>& t)
{
    if (!t) return {};
    return t->html ? PlainText(t->text) : t->text.simplified();
}

// An RSS field: HTML by custom, sometimes written as inline elements.
Text RssHtml(const pugi::xml_node& n)
{
    return Text{HasElementChild(n) ? XhtmlOf(n) : TextOf(n), true};
}

// Tests the path alone, so "photo.jpg?w=200" counts as a picture although the address does not end
// in ".jpg".
bool LooksLikePicture(const QString& url)
{
    const QString path = QUrl(url).path().toLower();
    for (const char* ext : {".jpg", ".jpeg", ".png", ".gif", ".webp"})
        if (path.endsWith(QLatin1String(ext))) return true;
    return false;
}

// What an item says, gathered in one pass over its children.
struct Fields
{
    // Single slots keep the first element of their kind; the lists below keep document order.
    // These are handles into the parsed document and start out null.
    pugi::xml_node title, link, guid, description, encoded, xhtmlBody, content, summary;
    std::vector<pugi::xml_node> dates, enclosures, mediaContents, thumbnails, atomLinks;
};

void Gather(Scope& scope, const pugi::xml_node& item, Fields* f)
{
    // Children are compared with the item's own namespace, not a fixed one, so an RSS item works
    // with or without a default namespace. It also keeps "media:title" from taking the place of
    // the headline.
    const QByteArray own = scope.Namespace(item);
    // Decides how "link" is read: Atom puts the address into the href attribute and may repeat the
    // element, RSS writes it as text. An "entry" without a known namespace is still treated as
    // Atom.
    const bool atom = own == NsAtom10 || own == NsAtom03 || Is(item, "entry");
    auto first = [](pugi::xml_node& slot, const pugi::xml_node& c) {
        if (!slot) slot = c;
    };
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const QByteArray ns = scope.Namespace(c);
        const char* local = LocalName(c);
        auto is = [&](const char* name) { return std::strcmp(local, name) == 0; };
        if (ns == own) {
            if (is("title"))
                first(f->title, c);
            else if (is("description"))
                first(f->description, c);
            else if (is("guid"))
                first(f->guid, c);
            else if (is("enclosure"))
                f->enclosures.push_back(c);
            else if (is("content"))
                first(f->content, c);
            else if (is("summary"))
                first(f->summary, c);
            else if (is("link")) {
                if (atom)
                    f->atomLinks.push_back(c);
                else
                    first(f->link, c);
            } else if (is("pubDate") || is("updated") || is("published") || is("modified") || is("issued") ||
                       is("created"))
                f->dates.push_back(c);
        } else if (ns == NsContent && is("encoded")) {
            first(f->encoded, c);
        } else if (ns == NsXhtml && is("body")) {
            first(f->xhtmlBody, c);
        } else if ((ns == NsDc && is("date")) ||
                   (ns == NsDcTerms && (is("modified") || is("issued") || is("created")))) {
            f->dates.push_back(c);
        } else if (ns == NsAtom10 && is("link")) {
            f->atomLinks.push_back(c); // an Atom link inside an RSS item
        } else if (IsMedia(ns)) {
            // Media RSS: pictures directly in the item, in a group, and a content's thumbnails.
            auto media = [&](const pugi::xml_node& m) {
                if (Is(m, "content")) {
                    f->mediaContents.push_back(m);
                    for (pugi::xml_node t = m.first_child(); t; t = t.next_sibling())
                        if (t.type() == pugi::node_element && Is(t, "thumbnail") &&
                            IsMedia(scope.Namespace(t)))
                            f->thumbnails.push_back(t);
                } else if (Is(m, "thumbnail")) {
                    f->thumbnails.push_back(m);
                }
            };
            // A group is searched one level deep; a group inside a group is ignored because the
            // lambda knows just "content" and "thumbnail".
            if (is("group")) {
                for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling())
                    if (g.type() == pugi::node_element && IsMedia(scope.Namespace(g))) media(g);
            } else {
                media(c);
            }
        }
    }
}

Item ReadItem(Scope& scope, const pugi::xml_node& n)
{
    Fields f;
    Gather(scope, n, &f);
    Item item;
    // Chosen by element name alone. It decides whether title and description follow Atom's type
    // attribute or are taken as HTML.
    const bool entry = Is(n, "entry");

    // The headline: RSS titles are HTML by custom, Atom says what it holds.
    if (entry)
        item.title = TitleOf(TextConstruct(f.title));
    else if (f.title)
        item.title = PlainText(TextOf(f.title));

    // The link: the item's own, an alternate Atom link, then a guid that is a permalink.
    if (f.link) item.link = Resolved(TextOf(f.link), scope.Base(f.link));
    // Runs for Atom entries, whose link slot stays empty, and for RSS items whose own link is
    // missing or blank. Links with another rel, such as "self" or "enclosure", are passed over.
    if (item.link.isEmpty()) {
        for (const pugi::xml_node& l : f.atomLinks) {
            const QString rel = Attr(l, "rel");
            if (rel.isEmpty() || rel == u"alternate") {
                item.link = Resolved(Attr(l, "href"), scope.Base(l));
                if (!item.link.isEmpty()) break;
            }
        }
    }
    if (item.link.isEmpty() && f.guid) {
        const QString permaLink = Attr(f.guid, "isPermaLink").toLower();
        // A missing isPermaLink counts as permission, but then the guid has to be a complete web
        // address. A guid "12345" without the attribute gives no link; with isPermaLink="true" it
        // is accepted as a relative address.
        if (permaLink != u"false") {
            const QString guid = Resolved(TextOf(f.guid), scope.Base(f.guid));
            if (!WebAddress(guid).isEmpty() || (permaLink == u"true" && WebOrRelative(guid)))
                item.link = guid;
        }
    }

    // The body: the full one before the summary.
    QString bodyPicture;
    std::optional<Text> body;
    pugi::xml_node bodyNode;
    // The order of this list is the order of preference. A candidate with blank text does not end
    // the search, so an empty "encoded" element lets the description take its place.
    for (const pugi::xml_node& candidate : {f.encoded, f.xhtmlBody, f.content, f.description, f.summary}) {
        if (!candidate) continue;
        std::optional<Text> t;
        // These two are HTML by RSS custom and carry no type. A description inside an Atom entry
        // goes through TextConstruct instead.
        if (candidate == f.encoded || (candidate == f.description && !entry))
            t = RssHtml(candidate);
        else if (candidate == f.xhtmlBody)
            t = Text{InnerXml(candidate), true};
        else
            t = TextConstruct(candidate);
        if (t && !t->text.trimmed().isEmpty()) {
            body = t;
            bodyNode = candidate;
            break;
        }
    }
    // Either way the description ends up as HTML: sanitised markup, or plain text with its special
    // characters escaped. The picture found in the body is set only in the first case.
    if (body)
        item.description = body->html ? SanitizeHtml(body->text, scope.Base(bodyNode), &bodyPicture)
                                      : body->text.trimmed().toHtmlEscaped();

    // The picture: an enclosure, then Media RSS content, its thumbnails, then the body's first.
    std::vector<QString> pictures;
    for (const pugi::xml_node& e : f.enclosures) {
        const QString url = Resolved(Attr(e, "url"), scope.Base(e));
        const QString type = Attr(e, "type").toLower();
        // A declared type decides; the file ending is consulted only when the type is missing. An
        // audio enclosure is therefore passed over.
        if (type.startsWith(u"image/") || (type.isEmpty() && LooksLikePicture(url))) pictures.push_back(url);
    }
    for (const pugi::xml_node& l : f.atomLinks)
        if (Attr(l, "rel") == u"enclosure" && Attr(l, "type").toLower().startsWith(u"image/"))
            pictures.push_back(Resolved(Attr(l, "href"), scope.Base(l)));
    for (const pugi::xml_node& m : f.mediaContents) {
        const QString url = Resolved(Attr(m, "url"), scope.Base(m));
        const QString type = Attr(m, "type").toLower(), medium = Attr(m, "medium").toLower();
        if (type.startsWith(u"image/") || medium == u"image" ||
            (type.isEmpty() && medium.isEmpty() && LooksLikePicture(url)))
            pictures.push_back(url);
    }
    for (const pugi::xml_node& t : f.thumbnails)
        pictures.push_back(Resolved(Attr(t, "url"), scope.Base(t)));
    // Added last, so it wins only if nothing before it is usable. It may be empty, as may
    // addresses from elements without a url; the loop below skips those.
    pictures.push_back(bodyPicture);
    for (const QString& p : pictures) {
        if (WebOrRelative(p)) {
            item.image = p;
            break;
        }
    }

    // The first date that can be read wins, in document order, not the latest. If none can,
    // published stays invalid and Parse leaves the whole list unsorted.
    for (const pugi::xml_node& d : f.dates) {
        item.published = ParseDate(TextOf(d));
        if (item.published.isValid()) break;
    }
    return item;
}

// Keys are case-sensitive, as "auml" and "Auml" are different letters. The soft hyphen maps to an
// empty string, which is not null, so DecodeEntities removes it instead of keeping "&shy;" as
// text.
const QHash<QString, QString>& NamedEntities()
{
    static const QHash<QString, QString> table{
        {"amp", "&"},       {"lt", "<"},     {"gt", ">"},     {"quot", "\""},  {"apos", "'"},
        {"nbsp", "\u00a0"}, {"auml", "ä"},   {"ouml", "ö"},   {"uuml", "ü"},   {"Auml", "Ä"},
        {"Ouml", "Ö"},      {"Uuml", "Ü"},   {"szlig", "ß"},  {"euro", "€"},   {"copy", "©"},
        {"reg", "®"},       {"hellip", "…"}, {"ndash", "–"},  {"mdash", "—"},  {"laquo", "«"},
        {"raquo", "»"},     {"bdquo", "„"},  {"ldquo", "“"},  {"rdquo", "”"},  {"lsquo", "‘"},
        {"rsquo", "’"},     {"sbquo", "‚"},  {"eacute", "é"}, {"egrave", "è"}, {"agrave", "à"},
        {"aacute", "á"},    {"deg", "°"},    {"middot", "·"}, {"bull", "•"},   {"shy", ""},
    };
    return table;
}

// Decodes in a single pass and does not look at its own output again: "&amp;lt;" becomes "&lt;",
// not "<".
QString DecodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        // A semicolon further away than 12 characters belongs to the running text. The longest
        // numeric forms still fit: "&#1114111;" has it 9 characters behind the ampersand.
        if (semi < 0 || semi - i > 12) {
            out += text[i];
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, the surrogate range and values above the last Unicode code point are refused;
            // the reference then stays in the text as written.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = char32_t(code);
                decoded = QString::fromUcs4(&c, 1);
            }
        } else {
            const auto it = NamedEntities().constFind(name.toString());
            if (it != NamedEntities().constEnd()) decoded = *it;
        }
        if (decoded.isNull()) { // not an entity we know: the ampersand stays text
            out += text[i];
            continue;
        }
        out += decoded;
        // Continues at the semicolon, which the loop's own increment then steps over.
        i = semi;
    }
    return out;
}

struct Tag
{
    QString name; // lower case
    bool closing = false;
    bool selfClosing = false;
    QHash<QString, QString> attributes; // names in lower case, values decoded
};

// Reads a tag that starts at html[i] == '<'; returns the index behind it, or -1 when it is no tag.
qsizetype ReadTag(QStringView html, qsizetype i, Tag* tag)
{
    // Works on the tag from left to right and may have filled part of *tag by the time it returns
    // -1. Walk therefore passes a fresh Tag for each attempt.
    qsizetype p = i + 1;
    if (p < html.size() && html[p] == u'/') {
        tag->closing = true;
        ++p;
    }
    const qsizetype nameStart = p;
    while (p < html.size() && (html[p].isLetterOrNumber() || html[p] == u':' || html[p] == u'-'))
        ++p;
    // The name has to begin with a letter, so "<3" and "< b" are reported as no tag and Walk keeps
    // the "<" as text.
    if (p == nameStart || !html[nameStart].isLetter()) return -1;
    tag->name = html.mid(nameStart, p - nameStart).toString().toLower();
    while (p < html.size() && html[p] != u'>') {
        if (html[p] == u'/') {
            tag->selfClosing = true;
            ++p;
            continue;
        }
        if (html[p].isSpace()) {
            ++p;
            continue;
        }
        const qsizetype an = p;
        while (p < html.size() && !html[p].isSpace() && html[p] != u'=' && html[p] != u'>' && html[p] != u'/')
            ++p;
        const QString attr = html.mid(an, p - an).toString().toLower();
        // Only a stray "=" can lead here, as the other stop characters were handled above.
        // Stepping over it keeps the loop moving.
        if (p == an) {
            ++p;
            continue;
        }
        QString value;
        while (p < html.size() && html[p].isSpace())
            ++p;
        if (p < html.size() && html[p] == u'=') {
            ++p;
            while (p < html.size() && html[p].isSpace())
                ++p;
            if (p < html.size() && (html[p] == u'"' || html[p] == u'\'')) {
                const QChar quote = html[p];
                const qsizetype end = html.indexOf(quote, p + 1);
                // An opening quote without its partner makes the whole thing no tag; the "<" then
                // becomes text and reading resumes behind it.
                if (end < 0) return -1;
                value = DecodeEntities(html.mid(p + 1, end - p - 1));
                p = end + 1;
            } else {
                const qsizetype vs = p;
                // An unquoted value runs to a blank or ">", slashes included, so <a href=/news/>
                // has the value "/news/" and is not self-closing.
                while (p < html.size() && !html[p].isSpace() && html[p] != u'>')
                    ++p;
                value = DecodeEntities(html.mid(vs, p - vs));
            }
        }
        // The first of several attributes with the same name counts. An attribute without a value
        // is stored with an empty one.
        if (!attr.isEmpty() && !tag->attributes.contains(attr)) tag->attributes.insert(attr, value);
    }
    // The text ended before a ">" was found.
    if (p >= html.size()) return -1;
    return p + 1;
}

// ---- HTML ----------------------------------------------------------------------------------

// Elements whose content is raw text up to their end tag (all of the rest when there is none).
bool RawText(const QString& name)
{
    static const QStringList names{"script", "style", "iframe",  "noscript", "textarea",
                                   "title",  "xmp",   "noembed", "noframes", "plaintext"};
    return names.contains(name);
}

// Elements that hold markup the app cannot show: they go with their content, which ends at their
// end tag or, when that is missing, at the end of the element around them.
bool Embedded(const QString& name)
{
    static const QStringList names{"object", "applet", "template", "svg",   "math",
                                   "head",   "select", "audio",    "video", "canvas"};
    return names.contains(name);
}

// Elements without content or end tag.
bool Void(const QString& name)
{
    static const QStringList names{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                   "input", "link", "meta", "param", "source", "track", "wbr"};
    return names.contains(name);
}

// The elements SanitizeHtml lets through. It writes them with their bare name and keeps no
// attribute but the href of "a".
bool Allowed(const QString& name)
{
    static const QStringList names{"p", "br", "b", "i", "em", "strong", "a"};
    return names.contains(name);
}

// Elements not shown themselves but separating what they hold: SanitizeHtml puts a line break
// before them, PlainText a space around them.
bool BreaksLine(const QString& name)
{
    static const QStringList names{"div",        "li",      "ul",      "ol",     "h1",     "h2",
                                   "h3",         "h4",      "h5",      "h6",     "tr",     "hr",
                                   "blockquote", "section", "article", "header", "footer", "table"};
    return names.contains(name);
}

// The walk both public reductions share: text (decoded) and the tags of the elements shown, every
// start matched by an end (missing ends are added where the element around them ends, stray ones
// dropped). At most MaxDepth elements are open at once; tags deeper down are dropped, their text
// stays.
template <typename OnText, typename OnTag> void Walk(const QString& html, OnText onText, OnTag onTag)
{
    const QStringView v(html);
    qsizetype i = 0;
    // Collected still encoded and decoded in flush. Tags are recognised before entities are
    // decoded, so "&lt;b&gt;" remains text and cannot turn into a tag.
    QString text;
    std::vector<QString> open; // the elements open now, outermost first
    qsizetype dropFrom = -1;   // the open embedded element whose content goes, if any
    bool traced = false;
    auto flush = [&] {
        // Whether text is shown depends on dropFrom at this moment, so flush has to run before an
        // element is opened or closed.
        if (!text.isEmpty() && dropFrom < 0) onText(DecodeEntities(text));
        text.clear();
    };
    auto close = [&](qsizetype down) { // closes the open elements from index down on
        while (qsizetype(open.size()) > down) {
            const qsizetype index = qsizetype(open.size()) - 1;
            Tag end;
            end.name = std::move(open.back());
            end.closing = true;
            open.pop_back();
            // Elements at or below the embedded one were not reported when opened, so their ends
            // are swallowed too. Once the embedded element itself closes, output resumes.
            if (dropFrom >= 0 && index >= dropFrom) {
                if (index == dropFrom) dropFrom = -1;
                continue;
            }
            onTag(end);
        }
    };
    while (i < v.size()) {
        if (v[i] != u'<') {
            text += v[i++];
            continue;
        }
        // A comment without an end takes the rest of the text with it.
        if (v.mid(i, 4) == u"<!--") {
            const qsizetype end = v.indexOf(u"-->", i + 4);
            flush();
            i = end < 0 ? v.size() : end + 3;
            continue;
        }
        if (i + 1 < v.size() && (v[i + 1] == u'!' || v[i + 1] == u'?')) {
            const qsizetype end = v.indexOf(u'>', i);
            flush();
            i = end < 0 ? v.size() : end + 1;
            continue;
        }
        Tag tag;
        const qsizetype after = ReadTag(v, i, &tag);
        // Not a tag after all: the "<" becomes text and the next round goes on behind it.
        if (after < 0) {
            text += v[i++];
            continue;
        }
        flush();
        i = after;
        if (tag.closing) {
            qsizetype at = qsizetype(open.size()) - 1;
            // Finds the innermost open element of that name; close also ends whatever is open
            // inside it. For <b><i>x</b></i> the callbacks get </i></b>, and the last </i> finds
            // no partner.
            while (at >= 0 && open[size_t(at)] != tag.name)
                --at;
            if (at >= 0) close(at); // an end without a start is dropped
            continue;
        }
        if (RawText(tag.name) && !tag.selfClosing) {
            // Everything up to the matching end tag goes, whatever it looks like.
            const qsizetype end = v.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive);
            const qsizetype gt = end < 0 ? -1 : v.indexOf(u'>', end);
            i = gt < 0 ? v.size() : gt + 1;
            continue;
        }
        // These are reported once and not put on the stack, because no end tag will follow. A
        // handler that writes a start tag for them would leave it unclosed.
        if (Void(tag.name) || tag.selfClosing) {
            if (dropFrom < 0 && tag.name != u"embed") onTag(tag);
            continue;
        }
        if (qsizetype(open.size()) >= MaxDepth) {
            if (!traced) TraceDropped();
            traced = true;
            continue;
        }
        // Elements inside an embedded one are tracked as well, although not reported. Their end
        // tags then find their own partners rather than an outer element of the same name.
        open.push_back(tag.name);
        if (dropFrom >= 0) continue;
        if (Embedded(tag.name)) {
            dropFrom = qsizetype(open.size()) - 1;
            continue;
        }
        onTag(tag);
    }
    // The remaining text has to go out before the missing end tags, or it would land behind the
    // elements it belongs to.
    flush();
    close(0);
}

// Reverses toHtmlEscaped for an address. "&amp;" has to come last: "&amp;lt;" stands for the text
// "&lt;", and replacing the ampersand first would turn it into "<".
QString Unescaped(QString html)
{
    return html.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// A sanitised description with each link that is no web address yet resolved against the feed's
// address (or dropped when it cannot become one).
QString WithResolvedLinks(const QString& description, const QUrl& feedUrl)
{
    // Must match exactly what SanitizeHtml writes for a link. A simple search is enough because
    // text and addresses are escaped there: neither this opening nor the closing quote and bracket
    // can appear inside them.
    static const QString open = QStringLiteral("<a href=\"");
    if (!description.contains(open)) return description;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = description.indexOf(open); at >= 0; at = description.indexOf(open, from)) {
        const qsizetype start = at + open.size();
        const qsizetype end = description.indexOf(QStringLiteral("\">"), start);
        if (end < 0) break;
        const QString href = ResolvedWebAddress(Unescaped(description.mid(start, end - start)), feedUrl);
        // Copies what lies between the previous link and this one.
        out += QStringView(description).mid(from, at - from);
        // A link without a usable address keeps a bare start tag, so the end tag that follows in
        // the text still has its partner.
        out += href.isEmpty() ? QStringLiteral("<a>") : open + href.toHtmlEscaped() + QStringLiteral("\">");
        from = end + 2;
    }
    out += QStringView(description).mid(from);
    return out;
}

// ---- Dates ---------------------------------------------------------------------------------

// Minutes east of UTC for the zone of an RFC 822 date; nullopt for a zone we cannot read.
std::optional<int> ZoneOffset(const QString& zone)
{
    // A date without a zone is read as UTC.
    if (zone.isEmpty()) return 0;
    if ((zone[0] == u'+' || zone[0] == u'-') && zone.size() >= 3) {
        QString digits = zone.mid(1);
        // Both "+05:30" and "+0530" give 5 * 60 + 30 = 330 minutes, and "+05" gives 300. Three
        // digits, as in "+530", are refused as ambiguous.
        digits.remove(u':');
        bool ok = false;
        const int v = digits.toInt(&ok);
        if (!ok || (digits.size() != 4 && digits.size() != 2)) return std::nullopt;
        const int minutes = digits.size() == 2 ? v * 60 : (v / 100) * 60 + v % 100;
        if (minutes > 18 * 60) return std::nullopt;
        return zone[0] == u'-' ? -minutes : minutes;
    }
    static const QHash<QString, int> names{
        {"UT", 0},     {"UTC", 0},    {"GMT", 0},     {"Z", 0},       {"EST", -300}, {"EDT", -240},
        {"CST", -360}, {"CDT", -300}, {"MST", -420},  {"MDT", -360},  {"PST", -480}, {"PDT", -420},
        {"AST", -240}, {"ADT", -180}, {"AKST", -540}, {"AKDT", -480}, {"HST", -600}, {"CET", 60},
        {"CEST", 120}, {"MET", 60},   {"MEST", 120},  {"WET", 0},     {"WEST", 60},  {"EET", 120},
        {"EEST", 180}, {"BST", 60},   {"IST", 330},   {"JST", 540}};
    const QString upper = zone.toUpper();
    // Looked up before the single letters, so "Z" is answered here with 0 and does not reach the
    // arithmetic below.
    if (const auto it = names.constFind(upper); it != names.constEnd()) return *it;
    if (upper.size() == 1 && upper[0] >= u'A' && upper[0] <= u'Z' && upper[0] != u'J') {
        // The military letters: A to M (J unused) west of UTC, N to Y east, Z itself.
        const char c = char(upper[0].unicode());
        if (c <= 'I') return -(c - 'A' + 1) * 60;
        if (c <= 'M') return -(c - 'A') * 60;
        return (c - 'N' + 1) * 60;
    }
    return std::nullopt;
}

QDateTime ParseRfc822(const QString& input)
{
    // [weekday ","] day month year hh:mm[:ss] [zone] [comment]
    QString s = input.simplified();
    // A trailing comment such as "(CET)" is cut off; the numeric zone before it is what counts.
    if (const qsizetype paren = s.indexOf(u'('); paren > 0) s = s.left(paren).trimmed();
    // A comma without a blank behind it would otherwise glue weekday and day into one part.
    s.replace(u',', u' ');
    QStringList parts = s.split(u' ', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && !parts[0].isEmpty() && parts[0][0].isLetter()) parts.removeFirst(); // the weekday
    // Day, month, year and time are required; the zone may be missing.
    if (parts.size() < 4) return {};
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    bool ok = false;
    int day = parts[0].toInt(&ok);
    int monthAt = 1;
    if (!ok) { // "Dec 22 2026": the month first
        day = parts[1].toInt(&ok);
        monthAt = 0;
        if (!ok) return {};
    }
    int month = 0;
    // Three letters are enough, so "Sept" and "December" are understood too.
    const QString m = parts[monthAt].left(3).toLower();
    for (int k = 0; k < 12; ++k)
        if (m == QLatin1String(months[k])) month = k + 1;
    if (!month) return {};
    const QString yearText = parts[2];
    int year = yearText.toInt(&ok);
    if (!ok) return {};
    // Two-digit years below 50 belong to this century: 26 becomes 2026, 99 becomes 1999.
    if (yearText.size() <= 2) year += year < 50 ? 2000 : 1900;
    const QStringList hms = parts[3].split(u':');
    if (hms.size() < 2 || hms.size() > 3) return {};
    // Seconds stay 0 when the time has just hours and minutes.
    int t[3] = {0, 0, 0};
    for (qsizetype k = 0; k < hms.size(); ++k) {
        t[k] = hms[k].toInt(&ok);
        if (!ok) return {};
    }
    const auto offset = ZoneOffset(parts.size() > 4 ? parts[4] : QString());
    if (!offset) return {};
    const QDate date(year, month, day);
    const QTime time(t[0], t[1], t[2]);
    // Refuses values that are numbers but no real date or time, such as day 31 in February or hour
    // 25.
    if (!date.isValid() || !time.isValid()) return {};
    // The clock time is read in its own zone, then converted: 10:00 with "+0130" becomes 08:30
    // UTC. Uniform UTC values are what Parse compares when sorting.
    return QDateTime(date, time, Qt::OffsetFromUTC, *offset * 60).toUTC();
}

} // namespace

// Falls from the strongest evidence to the weakest. The shape of the bytes comes before labels,
// because a wrong label is common and a byte-order mark is seldom wrong.
QString DecodeText(const QByteArray& bytes, const QByteArray& contentType)
{
    if (const QByteArray wide = WideEncodingOf(bytes); !wide.isEmpty())
        return QStringDecoder(wide.constData()).decode(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    // The declaration, then the server's word, then UTF-8, then windows-1252: the first the bytes
    // are well-formed in. A declaration read as ASCII cannot name a two- or four-byte form.
    for (const QByteArray& label : {DeclaredEncoding(bytes), HttpCharset(contentType)}) {
        const QByteArray name = ConverterName(label);
        if (name.isEmpty() || IsWideEncoding(name)) continue;
        // A label is believed only if the bytes fit it. A feed declared as UTF-8 but holding "f",
        // 0xFC, "r" fails here and again below, and windows-1252 then reads it as "für".
        if (auto text = DecodedCleanly(bytes, name)) return *text;
    }
    if (auto text = DecodedCleanly(bytes, "UTF-8")) return *text;
    return QStringDecoder("windows-1252").decode(bytes);
}

QDateTime ParseDate(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return {};
    // The length test comes before the access to text[4]. Text of this shape that turns out not to
    // be ISO still gets its chance in ParseRfc822.
    if (text[0].isDigit() && text.size() >= 10 && text[4] == u'-') {
        QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Keeps the clock time and relabels it as UTC, so the result does not depend on the time
        // zone of the machine.
        if (iso.isValid() && iso.timeSpec() == Qt::LocalTime) iso.setTimeSpec(Qt::UTC); // no zone given
        if (iso.isValid()) return iso.toUTC();
    }
    return ParseRfc822(text);
}

// Returns the trimmed address if it is a complete http or https one with a host, otherwise an
// empty string. Callers use the empty result as "no". The text is returned as written, not as QUrl
// would respell it.
QString WebAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};
    return trimmed;
}

// Rebuilds the markup from the callbacks of Walk instead of editing the input, so only what is
// written here can appear in the output. Links may stay relative; Write resolves them later.
// firstPicture may be null and is filled once, by the first image with an acceptable address.
QString SanitizeHtml(const QString& html, const QUrl& base, QString* firstPicture)
{
    QString out;
    Walk(
        html, [&](const QString& text) { out += text.toHtmlEscaped(); },
        [&](const Tag& tag) {
            if (!Allowed(tag.name)) {
                if (tag.name == u"img" && firstPicture && firstPicture->isEmpty()) {
                    const QString src = Resolved(tag.attributes.value(QStringLiteral("src")), base);
                    if (WebOrRelative(src)) *firstPicture = src;
                }
                // The break goes before a block, not after it, and not at the very start:
                // <div>a</div><div>b</div> becomes "a<br>b". Several nested blocks opening
                // together add one break.
                if (!tag.closing && BreaksLine(tag.name) && !out.isEmpty() &&
                    !out.endsWith(QStringLiteral("<br>")))
                    out += QStringLiteral("<br>");
                return;
            }
            if (tag.name == u"br") {
                if (!tag.closing) out += QStringLiteral("<br>");
                return;
            }
            if (tag.closing) {
                out += QStringLiteral("</") + tag.name + u'>';
                return;
            }
            // No end tag will be reported for these, so writing the start would leave an element
            // open.
            if (tag.selfClosing) return; // <p/>, <b/>: nothing to hold
            if (tag.name == u"a") {
                QString href = Resolved(tag.attributes.value(QStringLiteral("href")), base);
                // An address without a scheme is kept for later resolving. One with a scheme must
                // already be complete, since no base can supply a missing host.
                if (!WebOrRelative(href) || (QUrl(href).scheme().size() && WebAddress(href).isEmpty()))
                    href.clear();
                out += href.isEmpty()
                           ? QStringLiteral("<a>")
                           : QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">");
            } else {
                out += u'<' + tag.name + u'>';
            }
        });
    out = out.trimmed();
    while (out.endsWith(QStringLiteral("<br>")))
        out = out.chopped(4).trimmed(); // a block that ends the text breaks nothing
    return out;
}

QString PlainText(const QString& html)
{
    QString out;
    Walk(
        html, [&](const QString& text) { out += text; },
        [&](const Tag& tag) {
            // Start and end tags both add a blank so that words do not run together: "a<br>b"
            // gives "a b". Inline tags add nothing, so "H<b>2</b>O" stays "H2O". Surplus blanks
            // disappear in simplified().
            if (tag.name == u"br" || tag.name == u"p" || BreaksLine(tag.name)) out += u' ';
        });
    return out.simplified();
}

// Returns nullopt and sets *error when the document cannot be used, so error must not be null. A
// feed without items is no failure and gives an empty list.
std::optional<std::vector<Item>> Parse(const QByteArray& bytes, QString* error, const QByteArray& contentType)
{
    QByteArray utf8 = DecodeText(bytes, contentType).toUtf8();
    QString parseError;
    Util::XmlElement root = Util::XmlElement::Parse(utf8, &parseError);
    if (!root) {
        // A stray "<" or "&" in a hand-written feed: read it as the character it was meant to be.
        const QByteArray repaired = Repaired(utf8);
        // The message of the first attempt is kept, so a reported error describes the document as
        // it arrived rather than its repaired form.
        if (repaired != utf8) root = Util::XmlElement::Parse(repaired);
    }
    if (!root) {
        *error = QStringLiteral("not well-formed XML: ") + parseError;
        return std::nullopt;
    }
    const pugi::xml_node r = root.Node();
    // Shared by the items of this document, so namespaces and bases declared on the root are read
    // once.
    Scope scope;
    const QByteArray rootNs = scope.Namespace(r);
    std::vector<Item> items;
    auto readItems = [&](const pugi::xml_node& holder, const char* name) {
        for (pugi::xml_node n = holder.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && Is(n, name)) items.push_back(ReadItem(scope, n));
    };
    // Finds the first child element by local name, whatever its namespace, or a null node.
    auto child = [](const pugi::xml_node& parent, const char* local) {
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && Is(c, local)) return c;
        return pugi::xml_node();
    };
    if (Is(r, "rss")) { // without namespace, or an early RSS 2.0 one
        const pugi::xml_node channel = child(r, "channel");
        if (!channel) {
            *error = QStringLiteral("an RSS feed without channel");
            return std::nullopt;
        }
        readItems(channel, "item");
    } else if (Is(r, "RDF") && rootNs == NsRdf) {
        // RSS 0.90 and 1.0 keep their items beside the channel.
        if (!child(r, "channel")) {
            *error = QStringLiteral("an RSS feed without channel");
            return std::nullopt;
        }
        readItems(r, "item");
    } else if (Is(r, "feed")) {
        readItems(r, "entry");
    } else {
        *error = QStringLiteral("neither RSS nor Atom (root element %1)").arg(root.Name());
        return std::nullopt;
    }
    // One undated item is enough to keep the document's order, because an invalid date has no
    // meaningful place among the others.
    const bool allDated =
        std::all_of(items.begin(), items.end(), [](const Item& i) { return i.published.isValid(); });
    // Newest first; items with the same date keep the order the feed gave them.
    if (allDated)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.published > b.published; });
    return items;
}

QString ResolvedWebAddress(const QString& address, const QUrl& base)
{
    // Resolving an empty address would yield the base itself, and an item without a link or
    // picture would then point at the feed.
    if (address.isEmpty()) return {};
    return WebAddress(base.isEmpty() ? address : base.resolved(QUrl(address.trimmed())).toString());
}

// Appends one RSSNews element per item to rss, at most maxItems, in the order given; after a
// sorted Parse those are the newest. An empty feedUrl drops addresses that are still relative.
void Write(Util::XmlElement rss, const std::vector<Item>& items, int maxItems, const QUrl& feedUrl)
{
    int written = 0;
    for (const Item& item : items) {
        // Compares before counting up, so a limit of 3 writes items 0, 1 and 2, and a limit of 0
        // writes none.
        if (written++ >= maxItems) break;
        Util::XmlElement news = rss.AppendChild("RSSNews");
        // The title is written even when empty, while the other children appear only if they have
        // content.
        news.AppendChild("Title").SetText(item.title);
        if (const QString image = ResolvedWebAddress(item.image, feedUrl); !image.isEmpty())
            news.AppendChild("Image").SetText(image);
        if (!item.description.isEmpty())
            news.AppendChild("Description").SetText(WithResolvedLinks(item.description, feedUrl));
        if (const QString link = ResolvedWebAddress(item.link, feedUrl); !link.isEmpty())
            news.AppendChild("Link").SetText(link);
    }
}

} // namespace Tavlo::Service::NewsFeed
