/*
 * Puts a non-modal line on the pop-up layer and places it again whenever its implicit size or the
 * layer root's size changes.
 */
#include "HintBox.h"

#include "Core/PopUpManager.h"
#include "Util/GlobalSettings.h"

namespace Tavlo::Viewer {

namespace {
constexpr double BottomMargin = 24; // layout units above the bottom edge
}

HintBox::HintBox(const QString& text, QQuickItem* parent)
    : Core::SkinnableComponent(parent), _Text(text),
      _ContentScale(Util::GlobalSettings::GetCurrentScaleFactor())
{
    connect(this, &QQuickItem::implicitWidthChanged, this, &HintBox::Place);
    connect(this, &QQuickItem::implicitHeightChanged, this, &HintBox::Place);
}

void HintBox::Open()
{
    auto& popUps = Core::PopUpManager::Instance();
    popUps.AddPopUp(this, false);
    if (QQuickItem* root = popUps.Root()) {
        connect(root, &QQuickItem::widthChanged, this, &HintBox::Place);
        connect(root, &QQuickItem::heightChanged, this, &HintBox::Place);
    }
    createSkin();
    Place();
}

void HintBox::Close()
{
    // Owners may call this twice; only the first call reaches the pop-up layer.
    if (_Closed) return;
    _Closed = true;
    Core::PopUpManager::Instance().RemovePopUp(this);
}

void HintBox::Place()
{
    QQuickItem* root = Core::PopUpManager::Instance().Root();
    if (!root) return;
    setSize({implicitWidth(), implicitHeight()});
    // Only the margin is scaled here: in a root of 400 by 800, a 200 by 40 hint at scale 1.5 lands
    // at x 100, y 800 - 40 - 36 = 724.
    setPosition({(root->width() - width()) / 2, root->height() - height() - BottomMargin * _ContentScale});
}

} // namespace Tavlo::Viewer
