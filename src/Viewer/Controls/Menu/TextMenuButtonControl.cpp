/*
 * Adds the second line and the info text to a menu entry, once the base class has read the shared
 * attributes.
 */
#include "TextMenuButtonControl.h"

namespace Tavlo::Viewer {

TextMenuButtonControl::TextMenuButtonControl(QQuickItem* parent) : MenuButtonControl(parent)
{
}

void TextMenuButtonControl::InitializeControl()
{
    MenuButtonControl::InitializeControl();
    _Text2 = ContentElement().Attribute("text");
    _Info = ContentElement().Attribute("info");
    emit text2Changed();
    emit infoChanged();
}

} // namespace Tavlo::Viewer
