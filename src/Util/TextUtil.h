#pragma once
// TextUtil: text-layout markup (an XML fragment: a root holding "p" paragraphs with text, "span",
// "a", "br" and "tab") to the rich text that Qt Quick's Text shows with Text.RichText, or to plain
// text. Names are compared without namespace prefixes; the root's own name is not checked.
//
// Character formats are read from attributes of any element and inherited by its content:
// fontWeight (bold|normal), fontStyle (italic|normal), textDecoration (underline|none),
// lineThrough (true|false), color and backgroundColor ("#RRGGBB", "#RGB", "0xRRGGBB"),
// fontSize (pixels), fontFamily; textAlign (left|center|right|justify|start|end) on paragraphs
// and their containers. Unknown elements keep their text. Every text and attribute is escaped;
// links are made only for http, https, mailto and tel addresses. Markup that is not well-formed
// XML is shown as its own source text.
#include <QString>

namespace Tavlo::Util {

class TextUtil
{
public:
    // "" for a null or empty markup.
    static QString ConvertMarkupToRichText(const QString& markup);
    // Null for a null or empty markup (StringUtil::IsNullOrEmpty); paragraphs joined by "\n", "br"
    // as "\n", "tab" as "\t", runs of blanks and line ends inside texts collapsed to one blank.
    static QString ConvertMarkupToPlainText(const QString& markup);
    // Whether the tags of markup (layout markup or HTML) nest more than limit deep, the outermost
    // counting as one: void elements and self-closed tags do not nest, a p, li, td and the like
    // end an open one of its name. One pass that stops at the limit, so text that Qt's rich-text
    // display would take quadratic time over is told apart in linear time.
    static bool NestsDeeperThan(const QString& markup, int limit);
};

} // namespace Tavlo::Util
