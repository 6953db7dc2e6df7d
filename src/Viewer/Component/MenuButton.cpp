/*
 * Forwards the inherited clicked signal to one stored callback and holds the values a skin can
 * bind to. Each setter returns early on an equal value, so a binding that writes back the same
 * value raises no further signal.
 */
#include "MenuButton.h"

#include "Util/ServiceImageData.h"
#include "Util/Trace.h"

namespace Tavlo::Viewer {

MenuButton::MenuButton(QQuickItem* parent) : MessageBoxButton(parent)
{
    connect(this, &MessageBoxButton::clicked, this, &MenuButton::OnClicked);
}

void MenuButton::OnClicked()
{
    // Calling an empty std::function would throw, so a button without a callback stops here.
    if (!_MenuButtonClick || !_IsNavigationEnabled) return;
    try {
        _MenuButtonClick();
    } catch (const std::exception& e) {
        // A tap arrives from the event loop; the fault stays here.
        Util::Trace::Write(QStringLiteral("MenuButton: ") + QString::fromUtf8(e.what()));
    }
}

void MenuButton::setText(const QString& text)
{
    if (_Text == text) return;
    _Text = text;
    emit textChanged();
}

void MenuButton::setInfo(const QString& info)
{
    if (_Info == info) return;
    _Info = info;
    emit infoChanged();
}

void MenuButton::setIconData(const QString& reference)
{
    if (_IconData == reference) return;
    _IconData = reference;
    emit iconDataChanged();
}

void MenuButton::setIconURL(const QString& url)
{
    if (_IconURL == url) return;
    _IconURL = url;
    emit iconURLChanged();
    emit iconDataChanged(); // hasIcon follows both
}

void MenuButton::setNavigationEnabled(bool on)
{
    if (_IsNavigationEnabled == on) return;
    _IsNavigationEnabled = on;
    emit isNavigationEnabledChanged();
}

bool MenuButton::hasIcon() const
{
    // A non-empty address settles it without decoding. Otherwise the reference must decode, so
    // text that is present but unreadable counts as no icon.
    return !_IconURL.isEmpty() || Util::ServiceImageData::Deserialize(_IconData).has_value();
}

} // namespace Tavlo::Viewer
