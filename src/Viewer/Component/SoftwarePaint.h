#pragma once
// The software renderer's painter for a render node that paints itself.
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <cmath>
#include <optional>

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

// The device pixel at which a picture of `pixels` device pixels starts when it covers `rect` (node
// coordinates, placed by `world`) one to one, so that it can be copied at whole pixels instead of
// resampled; none when it would have to be scaled.
inline std::optional<QPoint> OneToOneCorner(const QTransform& world, const QRectF& rect, QSize pixels, qreal ratio)
{
    if (world.isRotating() || world.m11() <= 0 || world.m22() <= 0) return std::nullopt;
    const QRectF target = world.mapRect(rect);
    if (std::abs(target.width() * ratio - pixels.width()) >= 0.5 ||
        std::abs(target.height() * ratio - pixels.height()) >= 0.5)
        return std::nullopt;
    return QPoint(int(std::lround(target.x() * ratio)), int(std::lround(target.y() * ratio)));
}

} // namespace Tavlo::Viewer
