/*
 * Keeps a text with its format flags and, at creation complete, derives the rich text from them.
 * The flags also choose between the "richtext" and "text" skin states, and tapped links are handed
 * to WebLink.
 */
#include "TextComponent.h"

#include "Util/TextUtil.h"
#include "WebLink.h"

namespace Tavlo::Viewer {

TextComponent::TextComponent(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
}

void TextComponent::SetText(const QString& text)
{
    if (_Text == text) return;
    _Text = text;
    emit textChanged();
}

void TextComponent::SetIsTLF(bool on)
{
    if (_IsTLF == on) return;
    _IsTLF = on;
    emit formatChanged();
    invalidateSkinState();
}

void TextComponent::SetIsHTML(bool on)
{
    if (_IsHTML == on) return;
    _IsHTML = on;
    emit formatChanged();
    invalidateSkinState();
}

// An object that does not implement the interface leaves the handler null, and links then open
// outside the app.
void TextComponent::setContentEventHandlerObject(QObject* handler)
{
    _ContentEventHandler = dynamic_cast<IContentEventHandler*>(handler);
}

void TextComponent::OpenLink(const QString& link)
{
    WebLink::OpenAddress(link, _ContentEventHandler);
}

QString TextComponent::getCurrentSkinState() const
{
    return _IsTLF || _IsHTML ? QStringLiteral("richtext") : QStringLiteral("text");
}

// Text and flags must be set before this runs. With neither flag set, the rich text stays null and
// no signal is raised.
void TextComponent::onCreationComplete()
{
    // HTML wins when both flags are set; the rich-text display reads it as it is.
    if (_IsHTML)
        _RichText = _Text;
    else if (_IsTLF)
        _RichText = Util::TextUtil::ConvertMarkupToRichText(_Text);
    else
        return;
    emit richTextChanged();
}

} // namespace Tavlo::Viewer
