/*
 * Turns an RSS or Atom document into a list of items and writes that list out as RSSNews elements.
 * Parse picks elements by local name, whatever their namespace prefix, and reduces their markup
 * through SanitizeHtml or PlainText. Both of these run on Walk, which splits HTML into decoded
 * text and tags and leaves its caller to decide what a tag becomes. Image and link addresses may
 * stay relative until Write, which resolves them against the feed's address and leaves out those
 * that are not http or https.
 */
#include "NewsFeed.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <cstring>

namespace Tavlo::Service::NewsFeed {

namespace {

// Cuts the prefix, so content:encoded gives encoded. The result points into the node's own name
// and is valid no longer than that name.
const char* LocalName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* local)
{
    return std::strcmp(LocalName(n), local) == 0;
}

// Returns the first match among the direct children, or a null node. Callers chain on without a
// check, because pugixml treats a null node as one with no children and no attributes.
pugi::xml_node Child(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Is(c, local)) return c;
    return {};
}

// The text of an element, CDATA and nested text included.
QString TextOf(const pugi::xml_node& n)
{
    QString text;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += QString::fromUtf8(c.value());
        else if (c.type() == pugi::node_element)
            text += TextOf(c);
    }
    return text;
}

// Inline XHTML content (Atom type="xhtml") as HTML text.
QString InnerXml(const pugi::xml_node& n)
{
    QString html;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            // The parser has already decoded this text, so it is escaped again; otherwise a
            // literal < in it would be read as a tag when SanitizeHtml walks the result.
            html += QString::fromUtf8(c.value()).toHtmlEscaped();
        } else if (c.type() == pugi::node_element) {
            // The prefix has to go here: xhtml:p must come out as p to match the names in Allowed.
            html += u'<' + QString::fromUtf8(LocalName(c));
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
                html += u' ' + QString::fromUtf8(a.name()) + QStringLiteral("=\"") +
                        QString::fromUtf8(a.value()).toHtmlEscaped() + u'"';
            html += u'>' + InnerXml(c) + QStringLiteral("</") + QString::fromUtf8(LocalName(c)) + u'>';
        }
    }
    return html;
}

// Lookup is case-sensitive, as auml and Auml are different letters.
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

// Decodes in a single pass and does not look at its own output again: &amp;lt; becomes &lt; and
// not <. Whatever cannot be decoded is kept as it stands, so a bare ampersand in running text
// survives.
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
        // The semicolon may be at most 12 places on, which leaves 11 characters for the name. This
        // keeps an ampersand in prose from pairing with a semicolon much later in the sentence.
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
            // Zero, values beyond the Unicode range and lone surrogates are no characters; they
            // leave decoded null, so the reference stays as text.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = char32_t(code);
                decoded = QString::fromUcs4(&c, 1);
            }
        } else {
            const auto it = NamedEntities().constFind(name.toString());
            if (it != NamedEntities().constEnd()) decoded = *it;
        }
        // The test is isNull and not isEmpty, so a table value that is empty but not null still
        // counts as found.
        if (decoded.isNull()) { // not an entity we know: the ampersand stays text
            out += text[i];
            continue;
        }
        out += decoded;
        // Moves to the semicolon; the loop's own increment then steps past it.
        i = semi;
    }
    return out;
}

// ReadTag only sets the flags and adds attributes, it never resets them, so each call needs a
// fresh Tag. After a result of -1 the contents may be half filled and must not be used.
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
    qsizetype p = i + 1;
    if (p < html.size() && html[p] == u'/') {
        tag->closing = true;
        ++p;
    }
    const qsizetype nameStart = p;
    while (p < html.size() && (html[p].isLetterOrNumber() || html[p] == u':' || html[p] == u'-'))
        ++p;
    // A name must begin with a letter, so the < in "a < b" or "<3" is reported as no tag and stays
    // text.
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
        // Only a stray = can bring us here with nothing read. It must be stepped over, or the loop
        // would stay on it for ever.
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
                if (end < 0) return -1;
                value = DecodeEntities(html.mid(p + 1, end - p - 1));
                p = end + 1;
            } else {
                const qsizetype vs = p;
                // A slash does not end an unquoted value, since addresses contain slashes; only a
                // space or > does.
                while (p < html.size() && !html[p].isSpace() && html[p] != u'>')
                    ++p;
                value = DecodeEntities(html.mid(vs, p - vs));
            }
        }
        // When an attribute is repeated, the first one counts, as in HTML parsers.
        if (!attr.isEmpty() && !tag->attributes.contains(attr)) tag->attributes.insert(attr, value);
    }
    if (p >= html.size()) return -1;
    return p + 1;
}

// Elements whose content is not running text for the reader. Walk skips them whole, so neither
// their text nor their inner tags reach a callback.
bool DroppedWithContent(const QString& name)
{
    static const QStringList names{"script", "style", "iframe", "object", "embed",    "noscript", "template",
                                   "svg",    "math",  "head",   "title",  "textarea", "select"};
    return names.contains(name);
}

bool Allowed(const QString& name)
{
    static const QStringList names{"p", "br", "b", "i", "em", "strong", "a"};
    return names.contains(name);
}

// Blocks that SanitizeHtml does not keep but that still have to separate the text around them. p
// and br are not listed because the callers deal with them by name.
bool BreaksLine(const QString& name)
{
    static const QStringList names{"div",     "li",      "ul",     "ol",     "h1",   "h2",
                                   "h3",      "h4",      "h5",     "h6",     "tr",   "blockquote",
                                   "section", "article", "header", "footer", "table"};
    return names.contains(name);
}

// The walk both public reductions share: text (decoded) and the allowed tags in order.
template <typename OnText, typename OnTag> void Walk(const QString& html, OnText onText, OnTag onTag)
{
    const QStringView v(html);
    qsizetype i = 0;
    QString text;
    // Text is collected raw and decoded only here, after the tags have been split off. So
    // &lt;b&gt; arrives as the text <b> and is never taken for a tag. It must run before onTag, or
    // the order of text and tags would be lost.
    auto flush = [&] {
        if (!text.isEmpty()) onText(DecodeEntities(text));
        text.clear();
    };
    while (i < v.size()) {
        if (v[i] != u'<') {
            text += v[i++];
            continue;
        }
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
        if (after < 0) {
            // Not a tag: the < becomes text and the scan moves on by one character, so what
            // follows is still examined.
            text += v[i++];
            continue;
        }
        flush();
        i = after;
        if (!tag.closing && !tag.selfClosing && DroppedWithContent(tag.name)) {
            // Everything up to the matching end tag goes, whatever it looks like.
            const QString endTag = QStringLiteral("</") + tag.name;
            qsizetype end = v.indexOf(endTag, i, Qt::CaseInsensitive);
            // Without an end tag the rest of the input is dropped rather than shown as text.
            if (end < 0) {
                i = v.size();
            } else {
                const qsizetype close = v.indexOf(u'>', end);
                i = close < 0 ? v.size() : close + 1;
            }
            continue;
        }
        onTag(tag);
    }
    flush();
}

} // namespace

// Accepts absolute http and https addresses with a host and returns them trimmed but otherwise as
// written. Everything else gives an empty string, relative addresses included, so resolve those
// first.
QString WebAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};
    return trimmed;
}

// Builds new HTML instead of editing the old: text is escaped afresh, tags are written from their
// names alone, and href on a link is the one attribute carried over. The open list keeps the
// output balanced whatever the input nests or forgets to close.
QString SanitizeHtml(const QString& html)
{
    QString out;
    QStringList open; // allowed tags opened and not yet closed
    Walk(
        html, [&](const QString& text) { out += text.toHtmlEscaped(); },
        [&](const Tag& tag) {
            if (!Allowed(tag.name)) {
                // Runs of block tags give one break, and none at the start:
                // <ul><li>a</li><li>b</li></ul> comes to a<br>b<br>, and the trim at the end
                // leaves a<br>b.
                if (BreaksLine(tag.name) && !out.isEmpty() && !out.endsWith(QStringLiteral("<br>")))
                    out += QStringLiteral("<br>");
                return;
            }
            if (tag.name == u"br") {
                // The end tag is ignored because InnerXml writes a break as <br></br>, which must
                // count once.
                if (!tag.closing) out += QStringLiteral("<br>");
                return;
            }
            if (tag.closing) {
                const qsizetype at = open.lastIndexOf(tag.name);
                if (at < 0) return; // an end without a start
                // Closes whatever was opened inside as well. For <b>x<i>y</b> the list is b, i and
                // the match is at 0, so the output is <b>x<i>y</i></b>; a later </i> then finds no
                // start and is ignored.
                while (open.size() > at)
                    out += QStringLiteral("</") + open.takeLast() + u'>';
                return;
            }
            if (tag.selfClosing) return; // <p/>, <b/>: nothing to hold
            if (tag.name == u"a") {
                const QString href = WebAddress(tag.attributes.value(QStringLiteral("href")));
                // A link with a refused address keeps its tag without href, so its text stays and
                // its end tag still has a partner in the list. Escaping also covers quotes, so the
                // address cannot end the attribute early.
                out += href.isEmpty()
                           ? QStringLiteral("<a>")
                           : QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">");
            } else {
                out += u'<' + tag.name + u'>';
            }
            open << tag.name;
        });
    while (!open.isEmpty())
        out += QStringLiteral("</") + open.takeLast() + u'>';
    out = out.trimmed();
    while (out.endsWith(QStringLiteral("<br>")))
        out = out.chopped(4).trimmed(); // a block that ends the text breaks nothing
    return out;
}

// The result is decoded text and not HTML, so it may contain < and & as plain characters. Breaks
// and blocks become spaces, so a<br>b gives "a b", while inline tags add nothing and <b>w</b>ord
// stays one word.
QString PlainText(const QString& html)
{
    QString out;
    Walk(
        html, [&](const QString& text) { out += text; },
        [&](const Tag& tag) {
            if (tag.name == u"br" || tag.name == u"p" || BreaksLine(tag.name)) out += u' ';
        });
    return out.simplified();
}

// Returns nullopt and fills *error when the document cannot be read as a feed, so error must not
// be null. A feed without items is a success with an empty list.
std::optional<std::vector<Item>> Parse(const QByteArray& xml, QString* error)
{
    QString parseError;
    const Util::XmlElement root = Util::XmlElement::Parse(xml, &parseError);
    if (!root) {
        *error = QStringLiteral("not well-formed XML: ") + parseError;
        return std::nullopt;
    }
    const pugi::xml_node r = root.Node();
    std::vector<Item> items;
    // Takes the first usable picture in document order. Enclosures and media content must declare
    // themselves as images, a thumbnail needs no type, and an Atom enclosure link carries its
    // address in href instead of url. An entry with an empty address is passed over and the search
    // goes on.
    auto mediaPicture = [](const pugi::xml_node& item) {
        for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const QString type = QString::fromUtf8(c.attribute("type").value());
            const QString medium = QString::fromUtf8(c.attribute("medium").value());
            const bool image = type.startsWith(u"image/") || medium == u"image";
            if ((Is(c, "enclosure") || Is(c, "content")) && image) {
                const QString url = QString::fromUtf8(c.attribute("url").value()).trimmed();
                if (!url.isEmpty()) return url;
            }
            if (Is(c, "thumbnail")) {
                const QString url = QString::fromUtf8(c.attribute("url").value()).trimmed();
                if (!url.isEmpty()) return url;
            }
            if (Is(c, "link") && QString::fromUtf8(c.attribute("rel").value()) == u"enclosure" &&
                type.startsWith(u"image/")) {
                const QString url = QString::fromUtf8(c.attribute("href").value()).trimmed();
                if (!url.isEmpty()) return url;
            }
        }
        return QString();
    };
    if (Is(r, "rss") || Is(r, "RDF")) {
        pugi::xml_node channel = Child(r, "channel");
        // RSS 1.0 keeps its items beside the channel.
        const pugi::xml_node holder = Is(r, "RDF") ? r : channel;
        if (!channel) {
            *error = QStringLiteral("an RSS feed without channel");
            return std::nullopt;
        }
        for (pugi::xml_node n = holder.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || !Is(n, "item")) continue;
            Item item;
            item.title = PlainText(TextOf(Child(n, "title")));
            item.link = TextOf(Child(n, "link")).trimmed();
            pugi::xml_node body = Child(n, "description");
            // The fallback depends on the element being absent; a description that is there but
            // empty still wins.
            if (!body) body = Child(n, "encoded"); // content:encoded
            // The XML layer is already decoded by TextOf, so &lt;b&gt; in the feed is the tag <b>
            // by now and is treated as markup.
            item.description = SanitizeHtml(TextOf(body));
            item.image = mediaPicture(n);
            const QString date = TextOf(Child(n, "pubDate")).trimmed();
            item.published = QDateTime::fromString(date, Qt::RFC2822Date);
            // Feeds without a usable pubDate may carry an ISO date in a date element, such as
            // dc:date. If both fail the date stays invalid, which switches off the sorting below.
            if (!item.published.isValid())
                item.published = QDateTime::fromString(TextOf(Child(n, "date")).trimmed(), Qt::ISODate);
            items.push_back(std::move(item));
        }
    } else if (Is(r, "feed")) {
        for (pugi::xml_node n = r.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || !Is(n, "entry")) continue;
            Item item;
            const pugi::xml_node title = Child(n, "title");
            // A title of type text, the default in Atom, is literal, so R&amp;D left after XML
            // decoding keeps its five-character entity. With type html the same string goes
            // through PlainText and becomes R&D.
            item.title =
                QString::fromUtf8(title.attribute("type").value()) == u"text" || !title.attribute("type")
                    ? TextOf(title).simplified()
                    : PlainText(TextOf(title));
            for (pugi::xml_node l = n.first_child(); l; l = l.next_sibling()) {
                if (l.type() != pugi::node_element || !Is(l, "link")) continue;
                const QString rel = QString::fromUtf8(l.attribute("rel").value());
                // A link without rel counts as alternate in Atom. Others, such as self or
                // enclosure, do not lead to the article and are skipped.
                if (rel.isEmpty() || rel == u"alternate") {
                    item.link = QString::fromUtf8(l.attribute("href").value()).trimmed();
                    if (!item.link.isEmpty()) break;
                }
            }
            pugi::xml_node body = Child(n, "content");
            if (!body) body = Child(n, "summary");
            // Whatever the type, the description ends up as HTML: markup is sanitized, and plain
            // text is escaped so that its characters show as written. With neither content nor
            // summary the type is empty and the last branch yields an empty string.
            const QString type = QString::fromUtf8(body.attribute("type").value());
            if (type == u"xhtml")
                item.description = SanitizeHtml(InnerXml(body));
            else if (type == u"html")
                item.description = SanitizeHtml(TextOf(body));
            else
                item.description = TextOf(body).trimmed().toHtmlEscaped();
            item.image = mediaPicture(n);
            QString date = TextOf(Child(n, "updated")).trimmed();
            if (date.isEmpty()) date = TextOf(Child(n, "published")).trimmed();
            item.published = QDateTime::fromString(date, Qt::ISODate);
            items.push_back(std::move(item));
        }
    } else {
        *error = QStringLiteral("neither RSS nor Atom (root element %1)").arg(root.Name());
        return std::nullopt;
    }
    // One undated item is enough to keep the feed's own order, as it would have no proper place
    // among the dated ones. The sort puts the newest first and is stable, so items with equal
    // times stay in feed order.
    const bool allDated =
        std::all_of(items.begin(), items.end(), [](const Item& i) { return i.published.isValid(); });
    if (allDated)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.published > b.published; });
    return items;
}

QString ResolvedWebAddress(const QString& address, const QUrl& base)
{
    // Resolving an empty reference would give the base itself, and an item without a link or image
    // would then point at the feed.
    if (address.isEmpty()) return {};
    // With a base path of /news/rss.xml, img/a.png becomes /news/img/a.png. Without a base the
    // address must already be absolute, or WebAddress refuses it.
    return WebAddress(base.isEmpty() ? address : base.resolved(QUrl(address)).toString());
}

// Takes items from the front of the list, so after Parse has sorted them the limit keeps the
// newest. Title is written even when empty, while the other elements are left out if they have no
// value.
void Write(Util::XmlElement rss, const std::vector<Item>& items, int maxItems, const QUrl& feedUrl)
{
    int written = 0;
    for (const Item& item : items) {
        // With maxItems 2 the counter reads 0 and 1 for the items written and stops at 2; zero or
        // a negative limit writes nothing.
        if (written++ >= maxItems) break;
        Util::XmlElement news = rss.AppendChild("RSSNews");
        news.AppendChild("Title").SetText(item.title);
        if (const QString image = ResolvedWebAddress(item.image, feedUrl); !image.isEmpty())
            news.AppendChild("Image").SetText(image);
        if (!item.description.isEmpty()) news.AppendChild("Description").SetText(item.description);
        if (const QString link = ResolvedWebAddress(item.link, feedUrl); !link.isEmpty())
            news.AppendChild("Link").SetText(link);
    }
}

} // namespace Tavlo::Service::NewsFeed
