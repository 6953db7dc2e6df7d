/*
 * Holds one contact value with its font size and paddings, and on a tap opens the address that the
 * subclass builds from it. Each setter returns early on an equal value, so a binding that writes
 * back what it read raises no further signal.
 */
#include "ContactLinkControl.h"

#include "BL/AppStringTableManager.h"
#include "Viewer/Component/WebLink.h"

namespace Tavlo::Viewer {

void ContactLinkControl::SetValue(const QString& value)
{
    if (_Value == value) return;
    _Value = value;
    emit valueChanged();
}

void ContactLinkControl::setFontSize(double size)
{
    if (_FontSize == size) return;
    _FontSize = size;
    emit layoutChanged();
}

void ContactLinkControl::setPaddingBottom(double padding)
{
    if (_PaddingBottom == padding) return;
    _PaddingBottom = padding;
    emit layoutChanged();
}

void ContactLinkControl::setPaddingTop(double padding)
{
    if (_PaddingTop == padding) return;
    _PaddingTop = padding;
    emit layoutChanged();
}

QString ContactLinkControl::Caption(const QString& key)
{
    return BL::AppStringTableManager::Instance().ReadString(key);
}

// The address is built at the tap, so it follows the latest value.
void ContactLinkControl::HandleLabelLinkClick()
{
    if (_Value.isEmpty()) return;
    WebLink::OpenOutside(AddressFor(_Value));
}

} // namespace Tavlo::Viewer
