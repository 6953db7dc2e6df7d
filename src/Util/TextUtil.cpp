/*
 * Turns XML text markup into Qt rich text or plain text, and measures how deeply a markup text
 * nests. Both conversions go through Convert, which parses the text and has one Converter walk the
 * tree, building the two forms side by side. A Format is handed down by value and refined at each
 * element, so a style ends with the element that set it. Text reaches the output between Open and
 * Close, which frame one paragraph. When parsing gives no single root, the conversions fall back
 * to the source text. The nesting test scans raw characters instead and needs no well-formed
 * input.
 */
#include "TextUtil.h"

#include "NumberText.h"
#include "StringUtil.h"
#include "Xml.h"

#include <QColor>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <optional>

namespace Tavlo::Util {

namespace {

// Local name of an element or attribute: the part behind a namespace prefix.
const char* LocalName(const char* name)
{
    // Searching from the end means that with several colons the part behind the last one counts; a
    // name without a colon is returned whole.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool NameIs(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(LocalName(node.name()), name) == 0;
}

// An attribute by local name, so "m:fontWeight" and "fontWeight" both count.
QString LocalAttribute(const pugi::xml_node& node, const char* name)
{
    // The first match in attribute order wins, so with both "m:color" and "color" present the
    // earlier one is used. A missing attribute gives a null text, which callers treat like an
    // empty one.
    for (const pugi::xml_attribute& attribute : node.attributes())
        if (std::strcmp(LocalName(attribute.name()), name) == 0)
            return QString::fromUtf8(attribute.value()).trimmed();
    return QString();
}

// A colour attribute as "#rrggbb"; empty when it is no colour we know.
QString ColourText(const QString& value)
{
    // Needed because NumberText::Parse reads an empty text as 0, which would turn a missing colour
    // into black.
    if (value.isEmpty()) return QString();
    QColor colour;
    if (value.startsWith(u'#')) {
        colour = QColor::fromString(value);
    } else {
        // Numbers are read as 0xRRGGBB, decimal or hexadecimal: "255" becomes "#0000ff" and
        // "0xFF0000" becomes "#ff0000". NaN, fractions and values outside 24 bits leave the colour
        // invalid, and the result is empty.
        const double number = NumberText::Parse(value);
        if (std::isfinite(number) && number >= 0 && number <= 0xFFFFFF && number == std::trunc(number))
            colour = QColor::fromRgb(QRgb(number));
    }
    return colour.isValid() ? colour.name(QColor::HexRgb) : QString();
}

// Font family names go into a CSS value: keep the characters such names are made of.
QString FamilyText(const QString& value)
{
    // Quotes, semicolons and angle brackets drop out, so a name cannot end the quoted string that
    // Css puts it in: "x';color:red" becomes "xcolorred".
    QString family;
    for (QChar c : value)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u',') family += c;
    return family.trimmed();
}

// The text style in force at one point of the tree. Css treats an unset flag like false, an empty
// text or NaN size means nothing was set, and align is left out of Css because it belongs to the
// paragraph tag.
struct Format
{
    std::optional<bool> bold, italic, underline, strike;
    QString color, background, family, align;
    double size = std::nan("");

    Format With(const pugi::xml_node& node) const
    {
        // Starts from a copy of the outer style, so a missing or unknown attribute value keeps
        // what was inherited, while "normal" switches an outer "bold" off.
        Format f = *this;
        const QString weight = LocalAttribute(node, "fontWeight").toLower();
        if (weight == u"bold")
            f.bold = true;
        else if (weight == u"normal")
            f.bold = false;
        const QString style = LocalAttribute(node, "fontStyle").toLower();
        if (style == u"italic")
            f.italic = true;
        else if (style == u"normal")
            f.italic = false;
        // Underline and strike-through are separate flags: "none" here clears an inherited
        // underline but leaves a strike set by lineThrough.
        const QString decoration = LocalAttribute(node, "textDecoration").toLower();
        if (decoration == u"underline")
            f.underline = true;
        else if (decoration == u"none")
            f.underline = false;
        const QString through = LocalAttribute(node, "lineThrough").toLower();
        if (through == u"true")
            f.strike = true;
        else if (through == u"false")
            f.strike = false;
        if (const QString c = ColourText(LocalAttribute(node, "color")); !c.isEmpty()) f.color = c;
        if (const QString c = ColourText(LocalAttribute(node, "backgroundColor")); !c.isEmpty())
            f.background = c;
        if (const QString family = FamilyText(LocalAttribute(node, "fontFamily")); !family.isEmpty())
            f.family = family;
        // A missing fontSize parses as 0 and "14px" as NaN; both fail the test below and keep the
        // inherited size.
        const double size = NumberText::Parse(LocalAttribute(node, "fontSize"));
        if (std::isfinite(size) && size > 0 && size <= 1000) f.size = size;
        const QString align = LocalAttribute(node, "textAlign").toLower();
        if (align == u"left" || align == u"start")
            f.align = QStringLiteral("left");
        else if (align == u"right" || align == u"end")
            f.align = QStringLiteral("right");
        else if (align == u"center" || align == u"justify")
            f.align = align;
        return f;
    }

    // Only values checked above reach the style, so nothing here needs escaping.
    QString Css() const
    {
        QStringList css;
        if (bold.value_or(false)) css << QStringLiteral("font-weight:bold");
        if (italic.value_or(false)) css << QStringLiteral("font-style:italic");
        QStringList decorations;
        if (underline.value_or(false)) decorations << QStringLiteral("underline");
        if (strike.value_or(false)) decorations << QStringLiteral("line-through");
        // Both decorations go into one declaration, because a second text-decoration would replace
        // the first instead of adding to it.
        if (!decorations.isEmpty()) css << QStringLiteral("text-decoration:") + decorations.join(u' ');
        if (!color.isEmpty()) css << QStringLiteral("color:") + color;
        if (!background.isEmpty()) css << QStringLiteral("background-color:") + background;
        if (!family.isEmpty()) css << QStringLiteral("font-family:'") + family + u'\'';
        if (!std::isnan(size))
            css << QStringLiteral("font-size:") + NumberText::Format(size) + QStringLiteral("px");
        return css.join(u';');
    }
};

// The link target when it is an address we let the user open from a text; empty otherwise.
QString SafeHref(const QString& href)
{
    const QUrl url(href, QUrl::TolerantMode);
    if (!url.isValid()) return QString();
    // A relative address has no scheme and is refused like any scheme not listed here. The caller
    // then writes the link's text without an anchor.
    const QString scheme = url.scheme().toLower();
    bool openable = false;
    if (scheme == u"http" || scheme == u"https")
        openable = !url.host().isEmpty();
    else if (scheme == u"mailto" || scheme == u"tel")
        openable = !url.path().isEmpty();
    return openable ? url.toString(QUrl::FullyEncoded) : QString();
}

// The four XML white space characters. A no-break space is not among them, so it survives
// collapsing and counts as content.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsBlankText(const QString& text)
{
    for (QChar c : text)
        if (!IsBlank(c)) return false;
    return true;
}

// Each run of blanks, tabs and line breaks becomes one space, also at the ends: " a \n b" gives "
// a b". Text decides whether a leading space is kept, since that depends on what came before.
QString Collapsed(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!IsBlank(c))
            out += c;
        else if (!out.endsWith(u' '))
            out += u' ';
    }
    return out;
}

// Calls visit for every node below root in document order, without recursion (markup from the
// service may be nested deeper than the stack allows).
template <typename Visit> void ForEachDescendant(const pugi::xml_node& root, Visit visit)
{
    // A root without children gives a null node and the loop never runs. The visitor returns false
    // to stop the whole walk.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (!visit(node)) return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // After a leaf, climbs until some ancestor has a next sibling. Reaching root means its
        // subtree is done; without that stop the walk would go on into root's own siblings.
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root) return;
        node = node.next_sibling();
    }
}

bool HasParagraphInside(const pugi::xml_node& node)
{
    bool found = false;
    ForEachDescendant(node, [&](const pugi::xml_node& n) {
        // Overwritten on each visit, which is fine because the walk stops at the first hit and so
        // leaves it true.
        found = n.type() == pugi::node_element && NameIs(n, "p");
        return !found;
    });
    return found;
}

bool IsText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// All text below node, for content nested beyond MaxDepth.
QString DeepText(const pugi::xml_node& node)
{
    QString text;
    ForEachDescendant(node, [&](const pugi::xml_node& n) {
        if (IsText(n)) text += QString::fromUtf8(n.value());
        return true;
    });
    return text;
}

// Deeper nesting keeps its text but loses its structure.
constexpr int MaxDepth = XmlElement::MaxDepth;

// Walks the markup once and writes both forms; the caller takes the one it needs.
class Converter
{
public:
    QString Rich() const { return _Rich; }
    QString Plain() const { return _Plain.isEmpty() ? QStringLiteral("") : _Plain.join(u'\n'); }

    void Block(const pugi::xml_node& node, const Format& format, int depth = 0)
    {
        // Ends the recursion: the rest of this subtree becomes one paragraph, with inner
        // paragraphs, line breaks and styles dropped. DeepText gathers it without recursing.
        if (depth > MaxDepth) {
            Open(format);
            Text(DeepText(node), format, QString());
            Close();
            return;
        }
        for (const pugi::xml_node& child : node.children()) {
            const pugi::xml_node_type type = child.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                const QString text = QString::fromUtf8(child.value());
                // White space matters once a paragraph is open, as between two inline elements;
                // outside one it would open an empty paragraph.
                if (!_Open && IsBlankText(text)) continue; // layout between paragraphs
                Open(format);
                Text(text, format, QString());
            } else if (type == pugi::node_element) {
                if (NameIs(child, "p")) {
                    // Ends a paragraph that loose text or inline elements before this one may have
                    // opened, so the two do not merge.
                    Close();
                    Open(format.With(child));
                    Inline(child, format.With(child), QString(), depth + 1);
                    // A container is walked as a block if a paragraph lies anywhere below it.
                    // Otherwise it counts as inline and joins the open paragraph, so "a<b>b</b>c"
                    // stays on one line.
                    Close();
                } else if (HasParagraphInside(child)) {
                    Close();
                    Block(child, format.With(child), depth + 1);
                } else {
                    Open(format);
                    InlineElement(child, format, QString(), depth + 1);
                }
            }
        }
        // Closes trailing loose text, so that whatever follows this container in its parent starts
        // a new paragraph.
        Close();
    }

private:
    // A paragraph nested in another ends up here and is handled like an unknown element: its text
    // joins the outer paragraph.
    void Inline(const pugi::xml_node& node, const Format& format, const QString& href, int depth)
    {
        if (depth > MaxDepth) {
            Text(DeepText(node), format, href);
            return;
        }
        for (const pugi::xml_node& child : node.children()) {
            const pugi::xml_node_type type = child.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata)
                Text(QString::fromUtf8(child.value()), format, href);
            else if (type == pugi::node_element)
                InlineElement(child, format, href, depth + 1);
        }
    }

    void InlineElement(const pugi::xml_node& element, const Format& outer, const QString& href, int depth)
    {
        const Format format = outer.With(element);
        if (NameIs(element, "br")) {
            _Html += QStringLiteral("<br/>");
            _Text += u'\n';
            // The next text begins a line, so its leading space is dropped, as at the start of a
            // paragraph.
            _AtBlank = true;
        } else if (NameIs(element, "tab")) {
            // Written past Text, which would collapse the tab to a space; the pre style keeps it
            // from being collapsed on display.
            Run(QStringLiteral("<span style=\"white-space:pre\">\t</span>"), format, href);
            _Text += u'\t';
            _AtBlank = false;
        } else if (NameIs(element, "a")) {
            // Replaces the outer link rather than adding to it: a refused or missing href leaves
            // this element's text unlinked even inside another link.
            Inline(element, format, SafeHref(LocalAttribute(element, "href")), depth);
        } else {
            Inline(element, format, href, depth); // span, and unknown elements for their text
        }
    }

    void Text(const QString& raw, const Format& format, const QString& href)
    {
        QString text = Collapsed(raw);
        // Collapses blanks across element borders: "a " followed by " b" in the next element gives
        // "a b". _AtBlank carries that state from one run to the next.
        if (_AtBlank && text.startsWith(u' ')) text.remove(0, 1);
        if (text.isEmpty()) return;
        _AtBlank = text.endsWith(u' ');
        _Text += text;
        Run(text.toHtmlEscaped(), format, href);
    }

    // Expects html that is already escaped. Each run carries its complete style and link, so no
    // tag stays open from one run to the next.
    void Run(const QString& html, const Format& format, const QString& href)
    {
        QString run = html;
        if (const QString css = format.Css(); !css.isEmpty())
            run = QStringLiteral("<span style=\"") + css + QStringLiteral("\">") + run +
                  QStringLiteral("</span>");
        if (!href.isEmpty())
            run = QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">") + run +
                  QStringLiteral("</a>");
        _Html += run;
    }

    void Open(const Format& format)
    {
        // Does nothing while a paragraph is open, so callers may call it before each piece; the
        // alignment of the first piece then holds for the whole paragraph.
        if (_Open) return;
        _Open = true;
        _Align = format.align;
        _Html.clear();
        _Text.clear();
        _AtBlank = true;
    }

    void Close()
    {
        // Harmless when no paragraph is open, which lets Block call it at each boundary without
        // checking.
        if (!_Open) return;
        _Open = false;
        _Rich += _Align.isEmpty() ? QStringLiteral("<p>")
                                  : QStringLiteral("<p align=\"") + _Align + QStringLiteral("\">");
        // An empty paragraph still takes its line.
        _Rich += _Html.isEmpty() ? QStringLiteral("&nbsp;") : _Html;
        _Rich += QStringLiteral("</p>");
        // Text never adds two spaces in a row, so removing one is enough.
        if (_Text.endsWith(u' ')) _Text.chop(1);
        _Plain << _Text;
    }

    QString _Rich;
    QStringList _Plain;
    bool _Open = false;
    QString _Align;
    QString _Html;
    QString _Text;
    bool _AtBlank = true;
};

// The document root, or none when the text is no single well-formed XML element.
XmlElement ParseMarkup(const QString& markup)
{
    XmlElement root = XmlElement::Parse(markup);
    // An empty result tells Convert that this is not markup, and its callers then use the source
    // as ordinary text. Comments and blank text beside the root are accepted.
    if (root.IsNull()) return {};
    for (const pugi::xml_node& top : root.Document()->children()) {
        if (top.type() == pugi::node_element && top != root.Node()) return {}; // a second root would be lost
        if ((top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata) &&
            !IsBlankText(QString::fromUtf8(top.value())))
            return {};
    }
    return root;
}

std::optional<Converter> Convert(const QString& markup)
{
    const XmlElement root = ParseMarkup(markup);
    if (root.IsNull()) return std::nullopt;
    Converter converter;
    // Block reads the attributes of child elements but not those of the node it is given, so the
    // root's own style is applied here.
    converter.Block(root.Node(), Format().With(root.Node()));
    return converter;
}

} // namespace

QString TextUtil::ConvertMarkupToRichText(const QString& markup)
{
    if (markup.isEmpty()) return QStringLiteral("");
    if (const auto converter = Convert(markup)) return converter->Rich();
    // Not markup: the source is shown literally, with "1 < 2" escaped to "1 &lt; 2" and pre-wrap
    // keeping its line breaks and spaces.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + markup.toHtmlEscaped() +
           QStringLiteral("</p>");
}

bool TextUtil::NestsDeeperThan(const QString& markup, int limit)
{
    // Elements that never have content. They need no closing tag, so counting them as open would
    // add a level for each "<br>".
    static const QSet<QString> voidElements{u"area"_qs,  u"base"_qs,   u"br"_qs,    u"col"_qs,  u"embed"_qs,
                                            u"hr"_qs,    u"img"_qs,    u"input"_qs, u"link"_qs, u"meta"_qs,
                                            u"param"_qs, u"source"_qs, u"track"_qs, u"wbr"_qs};
    // Elements whose closing tag may be left out before another of the same name; "<li>a<li>b"
    // stays at one level.
    static const QSet<QString> endsItsLike{u"p"_qs,  u"li"_qs, u"dt"_qs, u"dd"_qs,
                                           u"tr"_qs, u"td"_qs, u"th"_qs, u"option"_qs};
    QStringList open; // names, innermost last; at most limit + 1
    const qsizetype size = markup.size();
    // Returns the last character of the end mark, since the loop's own step moves past it. Without
    // an end mark it returns the size, which ends the scan.
    const auto skipPast = [&](qsizetype from, QStringView end) {
        const qsizetype at = markup.indexOf(end, from);
        return at < 0 ? size : at + end.size() - 1;
    };
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (markup[i] != u'<') continue;
        if (QStringView(markup).sliced(i).startsWith(u"<!--")) {
            i = skipPast(i + 4, u"-->");
            continue;
        }
        if (QStringView(markup).sliced(i).startsWith(u"<![CDATA[")) {
            i = skipPast(i + 9, u"]]>");
            continue;
        }
        // Must come after the comment and CDATA tests: those also begin with "<!" but may contain
        // ">" before their real end.
        if (markup[i + 1] == u'!' || markup[i + 1] == u'?') {
            i = skipPast(i + 2, u">");
            continue;
        }
        const bool closing = markup[i + 1] == u'/';
        qsizetype at = i + 1 + (closing ? 1 : 0);
        const qsizetype nameStart = at;
        while (at < size && (markup[at].isLetterOrNumber() || markup[at] == u':' || markup[at] == u'-' ||
                             markup[at] == u'_' || markup[at] == u'.'))
            ++at;
        if (at == nameStart) continue; // "a < b" is no tag
        const QString name = markup.mid(nameStart, at - nameStart).toLower();
        // To the end of the tag, past quoted attribute values.
        QChar quote;
        // A ">" inside quotes does not end the tag, as in title="x>y". A tag cut off by the end of
        // the text still counts as opened.
        for (; at < size; ++at) {
            const QChar c = markup[at];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        const bool selfClosed = at < size && markup[at - 1] == u'/';
        i = at;
        if (closing) {
            // Closes the innermost element of that name and whatever is still open inside it: with
            // div, b, i open, "</b>" leaves div. A closing tag without a match is ignored.
            const qsizetype match = open.lastIndexOf(name);
            if (match >= 0) open.resize(match);
            continue;
        }
        if (selfClosed || voidElements.contains(name)) continue;
        // Looks at the innermost element alone, so a list inside a list item still counts:
        // "<li><ul><li>" is three levels.
        if (endsItsLike.contains(name) && !open.isEmpty() && open.last() == name) open.removeLast();
        open.append(name);
        if (open.size() > limit) return true;
    }
    return false;
}

QString TextUtil::ConvertMarkupToPlainText(const QString& markup)
{
    // A single blank counts as empty here too and gives a null text, whereas the rich text
    // conversion keeps it in a paragraph.
    if (StringUtil::IsNullOrEmpty(markup)) return QString();
    if (const auto converter = Convert(markup)) return converter->Plain();
    return markup;
}

} // namespace Tavlo::Util
