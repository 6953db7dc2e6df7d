/*
 * Reads the title and parent id from the content element, from which the skin state and the back
 * button's effect follow.
 */
#include "DefaultTitleBarControl.h"

#include "Util/NumberText.h"

namespace Tavlo::Viewer {

DefaultTitleBarControl::DefaultTitleBarControl(QQuickItem* parent) : ContentControl(parent)
{
}

void DefaultTitleBarControl::InitializeControl()
{
    const Util::XmlElement& content = ContentElement();
    if (content.HasAttribute("parentId"))
        _ParentContentId = Util::NumberText::Parse(content.AttributeUtf8("parentId"));
    _Title = content.Attribute("title");
    emit titleChanged();
    invalidateSkinState();
}

QString DefaultTitleBarControl::getCurrentSkinState() const
{
    // Only the presence of "parentId" counts here: with parentId="0" the state is "normal", yet
    // BackButtonClick stays silent.
    return ContentElement().HasAttribute("parentId") ? QStringLiteral("normal") : QStringLiteral("mainmenu");
}

void DefaultTitleBarControl::BackButtonClick()
{
    if (_ParentContentId > 0) emit backButtonClick();
}

} // namespace Tavlo::Viewer
