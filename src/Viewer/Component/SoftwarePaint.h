#pragma once
// The software renderer's painter for a render node that paints itself.
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

namespace Tavlo::Viewer {

// The window's painter, set to the node's clip (in window coordinates) and inherited opacity; the
// renderer leaves both to the node. Null under any other renderer.
inline QPainter* SoftwarePainter(QQuickWindow* window, const QSGRenderNode* node,
                                 const QSGRenderNode::RenderState* state)
{
    auto* painter = static_cast<QPainter*>(
        window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
    if (!painter) return nullptr;
    painter->setClipRegion(*state->clipRegion());
    painter->setOpacity(node->inheritedOpacity());
    return painter;
}

} // namespace Tavlo::Viewer
