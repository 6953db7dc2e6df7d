/*
 * Reads header, link, text and format flags from the content element and derives the skin state
 * from which of the three texts are filled.
 */
#include "TextControl.h"

namespace Tavlo::Viewer {

TextControl::TextControl(QQuickItem* parent) : ContentControl(parent)
{
}

// Emits the given signal only on a real change, with the new value already stored when receivers
// read it.
template <typename T> void TextControl::Assign(T& field, const T& value, void (TextControl::*changed)())
{
    if (field == value) return;
    field = value;
    emit(this->*changed)();
}

void TextControl::InitializeControl()
{
    const Util::XmlElement& element = ContentElement();
    Assign(_Header, element.Attribute("header"), &TextControl::headerChanged);
    Assign(_Link, element.Attribute("link"), &TextControl::linkChanged);
    Assign(_Text, OwnText(element), &TextControl::textChanged);
    // "isHTML" counts only when "isTLF" is absent.
    if (element.HasAttribute("isTLF"))
        Assign(_IsTLF, AttributeIsTrue(element, "isTLF"), &TextControl::isTLFChanged);
    else if (element.HasAttribute("isHTML"))
        Assign(_IsHTML, AttributeIsTrue(element, "isHTML"), &TextControl::isHTMLChanged);
    invalidateSkinState();
}

void TextControl::SetText(const QString& text)
{
    Assign(_Text, text, &TextControl::textChanged);
    invalidateSkinState();
}

QString TextControl::getCurrentSkinState() const
{
    // The order decides: a header and a link without text give "header", and the link counts only
    // when both others are empty.
    if (!_Header.isEmpty() && !_Text.isEmpty()) return QStringLiteral("headerAndText");
    if (!_Header.isEmpty()) return QStringLiteral("header");
    if (!_Text.isEmpty()) return QStringLiteral("text");
    if (!_Link.isEmpty()) return QStringLiteral("link");
    return QStringLiteral("none");
}

} // namespace Tavlo::Viewer
