/*
 * Turns mouse, hover and enabled changes into a skin state and a click. The event handlers record
 * the pressed and hovered flags and invalidate the skin state, and getCurrentSkinState derives the
 * state name from those flags. The setters signal real changes only.
 */
#include "MessageBoxButton.h"

#include "BL/AppSettingManager.h"

#include <QMouseEvent>
#include <QQmlEngine>

namespace Tavlo::Viewer {

MessageBoxButton::MessageBoxButton(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
}

void MessageBoxButton::RegisterQmlTypes()
{
    static bool done = false;
    if (done) return;
    done = true;
    qmlRegisterType<MessageBoxButton>("Tavlo.Dialogs", 1, 0, "MessageBoxButton");
}

void MessageBoxButton::setLabel(const QString& label)
{
    if (_Label == label) return;
    _Label = label;
    emit labelChanged();
}

void MessageBoxButton::setIcon(const QUrl& icon)
{
    if (_Icon == icon) return;
    _Icon = icon;
    emit iconChanged();
}

void MessageBoxButton::setEmphasized(bool on)
{
    if (_Emphasized == on) return;
    _Emphasized = on;
    emit emphasizedChanged();
}

void MessageBoxButton::setAccentColor(const QColor& color)
{
    if (_AccentColor == color) return;
    _AccentColor = color;
    emit accentColorChanged();
}

// An accent that was never set is an invalid QColor, so the title colour from the settings
// applies; assigning an invalid colour returns to it.
QColor MessageBoxButton::faceColor() const
{
    return _AccentColor.isValid() ? _AccentColor : BL::AppSettingManager::Instance().titleBGQColor();
}

// The order of the tests sets the precedence: a button both pressed and hovered reads "down", and
// a disabled one reads "disabled" whatever its flags.
QString MessageBoxButton::getCurrentSkinState() const
{
    if (!isEnabled()) return QStringLiteral("disabled");
    if (_Down) return QStringLiteral("down");
    return _Over ? QStringLiteral("over") : QStringLiteral("up");
}

void MessageBoxButton::mousePressEvent(QMouseEvent* event)
{
    _Down = true;
    invalidateSkinState();
    event->accept();
}

void MessageBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Saved before the flag is cleared: a click needs a press still held here and a release inside
    // the item, so dragging off cancels it.
    const bool wasDown = _Down;
    _Down = false;
    invalidateSkinState();
    event->accept();
    if (wasDown && contains(event->position())) emit clicked();
}

// When another item takes the mouse grab no release arrives, so the press ends here without a
// click.
void MessageBoxButton::mouseUngrabEvent()
{
    _Down = false;
    invalidateSkinState();
}

void MessageBoxButton::hoverEnterEvent(QHoverEvent*)
{
    _Over = true;
    invalidateSkinState();
}

void MessageBoxButton::hoverLeaveEvent(QHoverEvent*)
{
    _Over = false;
    invalidateSkinState();
}

void MessageBoxButton::itemChange(ItemChange change, const ItemChangeData& value)
{
    Core::SkinnableComponent::itemChange(change, value);
    if (change == ItemEnabledHasChanged) invalidateSkinState();
}

} // namespace Tavlo::Viewer
