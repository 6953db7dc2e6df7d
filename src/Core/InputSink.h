#pragma once
// InputSink: an item that fills its parent and takes every pointer, wheel, touch and hover event
// that reaches it, so nothing beneath can be used: the dimmer under a modal pop-up, the ground of
// a screen that must be answered first. Drawn in its tint (none when transparent).
#include <QColor>
#include <QQuickItem>
#include <functional>

namespace Tavlo::Core {

class InputSink : public QQuickItem
{
public:
    explicit InputSink(QQuickItem* parent, const QColor& tint = Qt::transparent);
    // Called with the scene position of each tap it takes (the press let go, a touch ended).
    void SetTapHandler(std::function<void(QPointF scenePosition)> handler)
    {
        _TapHandler = std::move(handler);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void touchEvent(QTouchEvent* e) override;
    void hoverEnterEvent(QHoverEvent* e) override;
    void hoverMoveEvent(QHoverEvent* e) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void Fill();
    QColor _Tint;
    std::function<void(QPointF)> _TapHandler;
};

} // namespace Tavlo::Core
