/*
 * Fills the title bar's fields from the content element in one pass, then derives the skin state
 * from them. The state therefore depends on InitializeControl having set the images first, which
 * is why it is invalidated last. One signal, titleChanged, announces all the fields together.
 */
#include "TitleBarControl.h"

#include "BL/AppSettingManager.h"
#include "Util/NumberText.h"

#include <cmath>

namespace Tavlo::Viewer {

TitleBarControl::TitleBarControl(QQuickItem* parent) : ContentControl(parent)
{
}

void TitleBarControl::InitializeControl()
{
    const Util::XmlElement& content = ContentElement();
    if (content.HasAttribute("parentId"))
        _ParentContentId = Util::NumberText::Parse(content.AttributeUtf8("parentId"));
    _Title = content.Attribute("title");
    if (content.HasAttribute("icon"))
        _IconData = Util::ServiceImageData::Deserialize(content.Attribute("icon"));
    if (content.HasAttribute("image")) {
        const QString images = content.Attribute("image");
        const QStringList parts = images.split(IMAGES_SEPARATOR);
        // With animation off, "a;b" splits into two parts and matches neither branch, so no image
        // is set and a main menu gets "mainmenuNoImage".
        if (BL::AppSettingManager::Instance().isMenuImageAnimationEnabled() && parts.size() > 1) {
            _ImagesString = images;
            if (content.HasAttribute("animationInterval"))
                _AnimationInterval = Util::NumberText::Parse(content.AttributeUtf8("animationInterval"));
        } else if (parts.size() == 1) {
            _ImageData = Util::ServiceImageData::Deserialize(parts.first());
        }
    }
    emit titleChanged();
    invalidateSkinState();
}

QString TitleBarControl::getCurrentSkinState() const
{
    const Util::XmlElement& content = ContentElement();
    if (content.IsNull()) return QStringLiteral("normal");
    // Below the main menu an image list is ignored; just a single image changes the state.
    if (content.HasAttribute("parentId"))
        return _ImageData ? QStringLiteral("titleImage") : QStringLiteral("normal");
    if (!_ImagesString.isEmpty()) return QStringLiteral("mainmenuAnimatedImage");
    if (_ImageData) return QStringLiteral("mainmenuSingleImage");
    return QStringLiteral("mainmenuNoImage");
}

void TitleBarControl::BackButtonClick()
{
    if (_ParentContentId > 0) emit backButtonClick();
}

} // namespace Tavlo::Viewer
