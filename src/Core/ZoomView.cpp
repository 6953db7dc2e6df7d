/*
 * Shows one child item scaled to fit the parent, and lets mouse, touch, wheel and native gestures
 * zoom and drag it. The view takes the child's size and moves and scales itself inside the parent;
 * initializeValues computes the fitted scale and position that later steps measure against. Input
 * is turned into parent coordinates and ends in Zoom or in placeX and placeY. Once no pointer is
 * held, OnEnterFrame moves a view at or below the fitted scale back to its fitted place, one step
 * per frame.
 */
#include "ZoomView.h"

#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Tavlo::Core {

namespace {
// Marks values that no fit has set yet. Comparisons with NaN are false, hence the explicit isnan
// tests before the defaults are used.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Epsilon = 1e-9;

bool Usable(double factor)
{
    return std::isfinite(factor) && factor > 0;
}
} // namespace

ZoomView::ZoomView(QQuickItem* parent)
    : QQuickItem(parent), _ParentWidth(NaN), _ParentHeight(NaN), _DefaultScale(NaN), _DefaultX(NaN),
      _DefaultY(NaN)
{
    // Zoom, Centre and the placing code take position() as the corner of the scaled picture, which
    // holds only with this origin.
    setTransformOrigin(TopLeft);
    addMouseListeners();
    addGestureListeners();
    // The base constructor cannot reach this class's itemChange, so the first parent is watched
    // from here.
    WatchParent(parent);
}

ZoomView::~ZoomView()
{
    // Cut while this is still a whole ZoomView; QObject's own clean-up runs only after the derived
    // members are gone.
    disconnect(_Frames);
}

void ZoomView::setChild(QQuickItem* child)
{
    if (child == _Child) return;
    disconnect(_ChildWidth);
    disconnect(_ChildHeight);
    // A child that has meanwhile moved to another parent is left where it is.
    if (_Child && _Child->parentItem() == this) _Child->setParentItem(nullptr);
    _Child = child;
    if (child) {
        child->setParentItem(this);
        child->setPosition({0, 0});
        _ChildWidth = connect(child, &QQuickItem::widthChanged, this, &ZoomView::initializeValues);
        _ChildHeight = connect(child, &QQuickItem::heightChanged, this, &ZoomView::initializeValues);
    }
    emit childChanged();
    initializeValues();
}

void ZoomView::setUseMaxWidth(bool on)
{
    // placeY and the spring follow the new value at once; the scale follows at the next
    // initializeValues.
    if (_UseMaxWidth == on) return;
    _UseMaxWidth = on;
    emit useMaxWidthChanged();
}

bool ZoomView::isZoomed() const
{
    return !std::isnan(_DefaultScale) && scale() > _DefaultScale + Epsilon;
}

double ZoomView::stageX() const
{
    return parentItem() ? parentItem()->mapToScene({0, 0}).x() : 0;
}

double ZoomView::stageY() const
{
    return parentItem() ? parentItem()->mapToScene({0, 0}).y() : 0;
}

// Fits the child and makes the result the new default, dropping any zoom or drag. It also runs
// when the child or the parent changes size. For a 1000x800 child in a 505x600 parent the factor
// is min(0.505, 0.75), rounded down to 0.50, which puts the view at x = floor(5 / 2) = 2 and y =
// floor(200 / 2) = 100.
void ZoomView::initializeValues()
{
    QQuickItem* parent = parentItem();
    if (!parent || !_Child) return;
    setSize(_Child->size());
    _ParentWidth = parent->width();
    _ParentHeight = parent->height();
    const double byWidth = _ParentWidth / _Child->width();
    const double factor = _UseMaxWidth ? byWidth : std::min(byWidth, _ParentHeight / _Child->height());
    // A child with no width and height yet gives infinity or NaN here; the earlier scale and
    // position then stay.
    if (!std::isfinite(factor)) return;
    // Rounded down to two places, so a fitted picture never loses an edge.
    const double fitted = std::floor(factor * 100 + Epsilon) / 100;
    // Factors below 0.01 round down to zero, which would make the view vanish and break later
    // divisions by the scale.
    if (fitted <= 0) return;
    _DefaultScale = fitted;
    setScale(fitted);
    _DefaultX = std::max(0.0, std::floor((_ParentWidth - _Child->width() * fitted) / 2));
    _DefaultY = std::max(0.0, std::floor((_ParentHeight - _Child->height() * fitted) / 2));
    setPosition({_DefaultX, _DefaultY});
    emit zoomChanged();
}

void ZoomView::zoomIn()
{
    Zoom(ZoomInFactor, Centre());
}

void ZoomView::zoomOut()
{
    Zoom(ZoomOutFactor, Centre());
}

QPointF ZoomView::Centre() const
{
    return position() + QPointF(width(), height()) * scale() / 2;
}

void ZoomView::zoomReset()
{
    initializeValues();
}

void ZoomView::Zoom(double factor, QPointF point)
{
    if (!Usable(factor) || scale() <= 0) return;
    double wanted = scale() * factor;
    if (!std::isnan(_DefaultScale))
        wanted = std::clamp(wanted, _DefaultScale / MaxZoomRatio, _DefaultScale * MaxZoomRatio);
    // Taken from the clamped scale, so position and scale stay in step; at a limit f is 1 and
    // nothing moves. With x 100, point 300 and f 2, x becomes 300 - 200 * 2 = -100.
    const double f = wanted / scale();
    // Scale the view's transformation about the point: the point keeps its place on screen.
    setPosition(point + (position() - point) * f);
    setScale(wanted);
    emit zoomChanged();
}

// Limits one coordinate. A drag at or below the fitted scale is pinned to the fitted place, while
// the spring may pass through places between. With parent size 500 and picture size 800 the range
// is -300 to 0, so 40 becomes 0 and -350 becomes -300.
double ZoomView::Placed(double wanted, bool drag, bool atOrBelowFitted, double parentSize, double size,
                        double fitted) const
{
    if (atOrBelowFitted && drag) return fitted;
    if (atOrBelowFitted || size < parentSize) return std::max(0.0, std::min(wanted, parentSize - size));
    // Larger than the parent: no gap may open at either edge.
    return std::min(0.0, std::max(wanted, parentSize - size));
}

void ZoomView::placeX(double wanted, bool drag)
{
    if (!_Child || std::isnan(_DefaultScale)) return;
    const bool atOrBelow = scale() <= _DefaultScale + Epsilon;
    QQuickItem::setX(Placed(wanted, drag, atOrBelow, _ParentWidth, _Child->width() * scale(), _DefaultX));
}

void ZoomView::placeY(double wanted, bool drag)
{
    if (!_Child || std::isnan(_DefaultScale)) return;
    // With _UseMaxWidth the fitted picture can be taller than the parent, so vertical dragging
    // must work without zooming in.
    const bool atOrBelow = !_UseMaxWidth && scale() <= _DefaultScale + Epsilon;
    QQuickItem::setY(Placed(wanted, drag, atOrBelow, _ParentHeight, _Child->height() * scale(), _DefaultY));
}

// Decides whether another frame is needed. Above the fitted scale nothing springs, and with
// _UseMaxWidth the vertical place is the user's own.
bool ZoomView::IsSpringingBack() const
{
    if (std::isnan(_DefaultScale)) return false;
    if (scale() < _DefaultScale - Epsilon) return true;
    if (scale() > _DefaultScale + Epsilon) return false;
    if (std::abs(x() - _DefaultX) > Epsilon) return true;
    return !_UseMaxWidth && std::abs(y() - _DefaultY) > Epsilon;
}

void ZoomView::OnEnterFrame()
{
    // A held pointer or a running pinch pauses the spring, which would otherwise pull against the
    // fingers.
    if (_IsMouseDown || std::isnan(_DefaultScale)) return;
    if (scale() < _DefaultScale - Epsilon) {
        const double gap = _DefaultScale - scale();
        setScale(gap < SpringScaleStep ? _DefaultScale : std::min(_DefaultScale, scale() + SpringScaleStep));
        emit zoomChanged();
    }
    // Covers a third of the remaining distance plus SpringMoveStep: 30 away gives 10 plus that
    // constant. The fixed part makes the movement arrive, and min and max stop it from
    // overshooting.
    auto towards = [](double from, double to) {
        const double step = SpringMoveStep + std::abs(to - from) / 3;
        return from < to ? std::min(to, from + step) : std::max(to, from - step);
    };
    if (scale() <= _DefaultScale + Epsilon && std::abs(x() - _DefaultX) > Epsilon)
        placeX(towards(x(), _DefaultX), false);
    if (!_UseMaxWidth && scale() <= _DefaultScale + Epsilon && std::abs(y() - _DefaultY) > Epsilon)
        placeY(towards(y(), _DefaultY), false);
    // Each step asks for the next frame, so the spring keeps itself going and ends once everything
    // is in place.
    if (IsSpringingBack()) RequestFrame();
}

void ZoomView::RequestFrame()
{
    if (QQuickWindow* w = window()) w->update();
}

void ZoomView::addMouseListeners()
{
    if (_MouseListening) return;
    _MouseListening = true;
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
}

void ZoomView::removeMouseListeners()
{
    if (!_MouseListening) return;
    _MouseListening = false;
    setAcceptedMouseButtons(Qt::NoButton);
    // Touch stays on while the gesture listeners still need it; removeGestureListeners does the
    // same in reverse.
    setAcceptTouchEvents(_GestureListening);
    PointerUp();
}

void ZoomView::addGestureListeners()
{
    if (_GestureListening) return;
    _GestureListening = true;
    setAcceptTouchEvents(true);
}

void ZoomView::removeGestureListeners()
{
    if (!_GestureListening) return;
    _GestureListening = false;
    setAcceptTouchEvents(_MouseListening);
    if (_Pinching) PinchEnd();
}

QPointF ZoomView::ToParent(QPointF scenePos) const
{
    return parentItem() ? parentItem()->mapFromScene(scenePos) : scenePos;
}

bool ZoomView::contains(const QPointF& point) const
{
    // The whole of the parent's area takes input, also where a fitted picture leaves a margin.
    QQuickItem* parent = parentItem();
    if (!parent) return QQuickItem::contains(point);
    return QRectF(QPointF(0, 0), parent->size()).contains(mapToItem(parent, point));
}

void ZoomView::PointerDown(QPointF scenePos)
{
    _IsMouseDown = true;
    _PreventClick = false;
    // Kept in scene coordinates, because the view itself moves under the pointer during a drag.
    _PreviousPoint = scenePos;
}

void ZoomView::PointerMove(QPointF scenePos)
{
    // Empty when no press is active or a pinch has cleared it; such moves must not drag.
    if (!_PreviousPoint) return;
    _PreventClick = true;
    const QPointF delta = ToParent(scenePos) - ToParent(*_PreviousPoint);
    placeX(x() + delta.x(), true);
    placeY(y() + delta.y(), true);
    _PreviousPoint = scenePos;
}

void ZoomView::PointerUp()
{
    _IsMouseDown = false;
    _PreviousPoint.reset();
    if (IsSpringingBack()) RequestFrame();
}

void ZoomView::mousePressEvent(QMouseEvent* event)
{
    PointerDown(event->scenePosition());
    event->accept();
}

void ZoomView::mouseMoveEvent(QMouseEvent* event)
{
    PointerMove(event->scenePosition());
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before PointerUp, which clears _PreviousPoint.
    const bool tap = _PreviousPoint && !_PreventClick && contains(event->position());
    PointerUp();
    if (tap) emit clicked();
}

void ZoomView::mouseUngrabEvent()
{
    // Someone else (the strip) took the pointer: this press will not end in a click here.
    _PreventClick = true;
    PointerUp();
}

void ZoomView::touchUngrabEvent()
{
    _PreventClick = true;
    if (_Pinching) PinchEnd();
    PointerUp();
}

void ZoomView::PinchBegin()
{
    _PreventClick = true;
    _PreviousPoint.reset();
    // Holds the spring back during the pinch, while the cleared _PreviousPoint keeps a finger from
    // dragging.
    _IsMouseDown = true;
    _Pinching = true;
}

void ZoomView::PinchUpdate(double scaleX, double scaleY, QPointF sceneCentre)
{
    _PreventClick = true;
    _PreviousPoint.reset();
    // The axis that changed more decides: 1.1 and 0.8 give 0.8.
    const double factor = std::abs(scaleX - 1) > std::abs(scaleY - 1) ? scaleX : scaleY;
    if (!Usable(factor)) return;
    Zoom(factor, ToParent(sceneCentre));
}

void ZoomView::PinchEnd()
{
    _PreventClick = true;
    _PreviousPoint.reset();
    _Pinching = false;
    _IsMouseDown = false;
    if (IsSpringingBack()) RequestFrame();
}

void ZoomView::touchEvent(QTouchEvent* event)
{
    QList<QEventPoint> down;
    for (const QEventPoint& p : event->points())
        if (p.state() != QEventPoint::Released) down.append(p);
    if (_GestureListening && down.size() >= 2) {
        const QPointF a = down[0].scenePosition(), b = down[1].scenePosition();
        const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
        // The first event with two fingers only records their distance. Later ones zoom by the
        // change since the previous event, about the midpoint: from 100 to 120 is a factor of 1.2.
        if (!_Pinching) {
            PinchBegin();
            // Keeps an enclosing item, such as a Flickable, from taking over the touch during the
            // pinch.
            setKeepTouchGrab(true);
        } else if (_PinchDistance > 0 && distance > 0) {
            const double change = distance / _PinchDistance;
            PinchUpdate(change, change, (a + b) / 2);
        }
        _PinchDistance = distance;
        event->accept();
        return;
    }
    // Fewer than two fingers are left. The remaining one neither drags nor clicks until a new
    // press.
    if (_Pinching) {
        PinchEnd();
        setKeepTouchGrab(false);
        _PinchDistance = 0;
        event->accept();
        return;
    }
    if (!_MouseListening) {
        event->ignore();
        return;
    }
    const QEventPoint& point = event->points().first();
    switch (point.state()) {
    case QEventPoint::Pressed:
        PointerDown(point.scenePosition());
        break;
    case QEventPoint::Updated:
        PointerMove(point.scenePosition());
        break;
    case QEventPoint::Released: {
        const bool tap = _PreviousPoint && !_PreventClick && contains(point.position());
        PointerUp();
        if (tap) emit clicked();
        break;
    }
    default:
        break;
    }
    event->accept();
}

void ZoomView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // A sideways swipe on a touchpad has no vertical part: it is not a zoom.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // Only the sign counts, so each accepted event is one zoom step however large its delta.
    Zoom(delta > 0 ? ZoomInFactor : ZoomOutFactor, ToParent(event->scenePosition()));
    event->accept();
}

bool ZoomView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && _GestureListening) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            PinchBegin();
            break;
        case Qt::ZoomNativeGesture:
            // Copes with a zoom step that comes without a begin. The value is the change since the
            // last step, so 0.05 means a factor of 1.05.
            if (!_Pinching) PinchBegin();
            PinchUpdate(1 + gesture->value(), 1 + gesture->value(), gesture->scenePosition());
            break;
        case Qt::EndNativeGesture:
            if (_Pinching) PinchEnd();
            break;
        default:
            return QQuickItem::event(event);
        }
        event->accept();
        return true;
    }
    return QQuickItem::event(event);
}

void ZoomView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        WatchParent(value.item);
        initializeValues();
    } else if (change == ItemSceneChange) {
        WatchWindow(value.window);
    }
}

void ZoomView::WatchParent(QQuickItem* parent)
{
    // The old parent's size must no longer trigger a fit once the view has moved.
    disconnect(_ParentW);
    disconnect(_ParentH);
    if (!parent) return;
    _ParentW = connect(parent, &QQuickItem::widthChanged, this, &ZoomView::initializeValues);
    _ParentH = connect(parent, &QQuickItem::heightChanged, this, &ZoomView::initializeValues);
}

void ZoomView::WatchWindow(QQuickWindow* window)
{
    disconnect(_Frames);
    if (!window) return;
    // afterAnimating comes on this thread once per frame, before the scene is synchronised.
    _Frames = connect(window, &QQuickWindow::afterAnimating, this, &ZoomView::OnEnterFrame);
}

} // namespace Tavlo::Core
