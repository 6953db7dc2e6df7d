/*
 * Opening puts the box on the pop-up layer and then builds its skin; closing is one-way, since
 * _Closed is never reset, and from then on the skin state is one of the two closed ones.
 */
#include "LoadingBox.h"

#include "Core/PopUpManager.h"
#include "Util/GlobalSettings.h"

namespace Tavlo::Viewer {

LoadingBox::LoadingBox(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
}

void LoadingBox::Open()
{
    auto& popUps = Core::PopUpManager::Instance();
    popUps.AddPopUp(this, true);
    popUps.CenterPopUp(this);
    createSkin();
}

void LoadingBox::Close()
{
    if (_Closed) return;
    _Closed = true;
    // Must follow the line above, because getCurrentSkinState reads _Closed.
    invalidateSkinState();
    // Input goes beneath at once; the box stays drawn while its skin fades it out.
    Core::PopUpManager::Instance().RemovePopUp(this, closeFadeMs());
}

bool LoadingBox::IsOpen() const
{
    return Core::PopUpManager::Instance().IsOpen(const_cast<LoadingBox*>(this));
}

QString LoadingBox::getCurrentSkinState() const
{
    if (isEnabled()) return _Closed ? QStringLiteral("closed") : QStringLiteral("normal");
    return _Closed ? QStringLiteral("disabledAndClosed") : QStringLiteral("disabled");
}

void LoadingBox::onCreationComplete()
{
    _ContentScale = Util::GlobalSettings::GetCurrentScaleFactor();
    if (QQuickItem* content = skinPart(QStringLiteral("groupContent"))) {
        // Scaling about the default centre would move the corner: content 100 wide at scale 2
        // would start 50 further left.
        content->setTransformOrigin(QQuickItem::TopLeft);
        content->setScale(_ContentScale);
    }
    emit contentScaleChanged();
}

int LoadingBox::closeFadeMs() const
{
    return Core::PopUpManager::CloseFadeMs;
}

} // namespace Tavlo::Viewer
