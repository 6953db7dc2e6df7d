/*
 * Keeps the input's values and tells the skin when they change. Each setter stores and signals
 * only a differing value, so text handed back and forth between skin and control settles instead
 * of looping. The error text also feeds the skin state, which is derived on request from it and
 * the enabled flag.
 */
#include "MobileTextInput.h"

#include "Core/SorviApplication.h"

namespace Tavlo::Viewer {

namespace {
template <typename T, typename Signal>
void assign(MobileTextInput* self, T& field, const T& value, Signal changed)
{
    if (field == value) return;
    // Stored before the signal goes out, so a handler that reads the property back gets the new
    // value.
    field = value;
    emit(self->*changed)();
}
} // namespace

MobileTextInput::MobileTextInput(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
    setActiveFocusOnTab(true);
}

void MobileTextInput::setText(const QString& text)
{
    assign(this, _Text, text, &MobileTextInput::textChanged);
}
void MobileTextInput::setLabel(const QString& label)
{
    assign(this, _Label, label, &MobileTextInput::labelChanged);
}
void MobileTextInput::setErrorString(const QString& error)
{
    if (_ErrorString == error) return;
    _ErrorString = error;
    emit errorStringChanged();
    // Must follow the store: getCurrentSkinState reads _ErrorString to choose between "normal" and
    // "error".
    invalidateSkinState();
}
void MobileTextInput::setPlaceholder(const QString& text)
{
    assign(this, _Placeholder, text, &MobileTextInput::placeholderChanged);
}
void MobileTextInput::setInputMethodHints(int hints)
{
    assign(this, _InputMethodHints, hints, &MobileTextInput::inputMethodHintsChanged);
}
void MobileTextInput::setSecret(bool on)
{
    assign(this, _Secret, on, &MobileTextInput::secretChanged);
}
void MobileTextInput::setMaximumLength(int length)
{
    assign(this, _MaximumLength, length, &MobileTextInput::maximumLengthChanged);
}

void MobileTextInput::setEnterKeyType(int type)
{
    assign(this, _EnterKeyType, type, &MobileTextInput::enterKeyTypeChanged);
}
void MobileTextInput::setInputFocus(bool on)
{
    assign(this, _InputFocus, on, &MobileTextInput::inputFocusChanged);
}

void MobileTextInput::setLabelColor(const QColor& color)
{
    assign(this, _LabelColor, color, &MobileTextInput::labelColorChanged);
}

void MobileTextInput::focusInput()
{
    // Without the part, for instance before a skin is there, the control itself takes the focus.
    if (QQuickItem* field = skinPart(QStringLiteral("textDisplay")))
        field->forceActiveFocus(Qt::TabFocusReason);
    else
        forceActiveFocus(Qt::TabFocusReason);
}

QString MobileTextInput::skinClassName() const
{
    // The application names the look of every text input of the app.
    if (Core::SorviApplication::HasInstance()) {
        const QString named = Core::SorviApplication::instance()
                                  ->style(StyleSelector, Core::SorviApplication::SkinClassStyle)
                                  .toString();
        // An empty style counts as unset and falls through to the built-in skin name.
        if (!named.isEmpty()) return named;
    }
    return QStringLiteral("MobileTextInputSkin");
}

QString MobileTextInput::getCurrentSkinState() const
{
    // Disabled wins over an error: a disabled input with the error "Required" reports "disabled",
    // and "error" once enabled again.
    if (!isEnabled()) return QStringLiteral("disabled");
    return _ErrorString.isEmpty() ? QStringLiteral("normal") : QStringLiteral("error");
}

} // namespace Tavlo::Viewer
