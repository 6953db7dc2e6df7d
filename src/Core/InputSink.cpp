/*
 * Covers the parent item and accepts the input events delivered to it, passing taps to an optional
 * handler. Fill follows the parent's size, and each geometry change schedules a repaint of the
 * tinted rectangle.
 */
#include "InputSink.h"

#include <QMouseEvent>
#include <QSGSimpleRectNode>

namespace Tavlo::Core {

InputSink::InputSink(QQuickItem* parent, const QColor& tint) : QQuickItem(parent), _Tint(tint)
{
    // Without this flag the scene graph never calls updatePaintNode, so a transparent sink costs
    // no drawing but still takes input.
    setFlag(ItemHasContents, tint.alpha() > 0);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
    if (parent) {
        connect(parent, &QQuickItem::widthChanged, this, &InputSink::Fill);
        connect(parent, &QQuickItem::heightChanged, this, &InputSink::Fill);
    }
    Fill();
}

void InputSink::Fill()
{
    if (!parentItem()) return;
    setPosition({0, 0});
    setSize(parentItem()->size());
}

void InputSink::mousePressEvent(QMouseEvent* e)
{
    // Accepting the press makes this item the mouse grabber, which is what brings the matching
    // release here.
    e->accept();
}
void InputSink::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
}
void InputSink::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (_TapHandler) _TapHandler(e->scenePosition());
}
void InputSink::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
}
void InputSink::wheelEvent(QWheelEvent* e)
{
    e->accept();
}
void InputSink::touchEvent(QTouchEvent* e)
{
    e->accept();
    // Only the first point is reported, so two fingers in the final event give one call; a
    // cancelled touch gives none.
    if (_TapHandler && e->type() == QEvent::TouchEnd && !e->points().isEmpty())
        _TapHandler(e->points().first().scenePosition());
}
void InputSink::hoverEnterEvent(QHoverEvent* e)
{
    e->accept();
}
void InputSink::hoverMoveEvent(QHoverEvent* e)
{
    e->accept();
}

QSGNode* InputSink::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGSimpleRectNode*>(old);
    // old is null on the first pass; later passes reuse the node and only its rectangle changes,
    // as the tint is fixed at construction.
    if (!node) node = new QSGSimpleRectNode(boundingRect(), _Tint);
    node->setRect(boundingRect());
    return node;
}

void InputSink::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

} // namespace Tavlo::Core
