#pragma once
// ZoomView: shows one item (its child) fitted into its own parent, and lets the user enlarge it with
// a pinch or the wheel and move it with a finger. The view scales and moves itself inside the
// parent; the child keeps its size. The parent is expected to clip. Once no finger is down, a
// picture shrunk below its fitted size grows back and slides home, a step per frame.
//
// Input: the mouse and one touch point drag, two touch points or a native zoom gesture pinch, the
// wheel zooms about the pointer. A tap that neither moved nor pinched is announced as clicked(); a
// tap that ends a drag or a pinch is swallowed.
#include "ZoomEvent.h"

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <optional>

namespace Tavlo::Core {

class ZoomView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem* child READ child WRITE setChild NOTIFY childChanged FINAL)
    Q_PROPERTY(bool useMaxWidth READ useMaxWidth WRITE setUseMaxWidth NOTIFY useMaxWidthChanged FINAL)
    Q_PROPERTY(bool isZoomed READ isZoomed NOTIFY zoomChanged FINAL)
    Q_PROPERTY(double zoomScale READ zoomScale NOTIFY zoomChanged FINAL)

public:
    static constexpr double ZoomInFactor = 1.2;
    static constexpr double ZoomOutFactor = 0.8;
    static constexpr double SpringScaleStep = 0.05;
    static constexpr double SpringMoveStep = 5;
    // The scale stays within these multiples of the fitted scale.
    static constexpr double MaxZoomRatio = 8;

    explicit ZoomView(QQuickItem* parent = nullptr);
    ~ZoomView() override;

    QQuickItem* child() const { return _Child; }
    void setChild(QQuickItem* child);
    bool useMaxWidth() const { return _UseMaxWidth; }
    void setUseMaxWidth(bool on);
    bool isZoomed() const;
    double zoomScale() const { return scale(); }
    // The parent's origin in scene coordinates.
    double stageX() const;
    double stageY() const;

    double DefaultScale() const { return _DefaultScale; }
    double DefaultX() const { return _DefaultX; }
    double DefaultY() const { return _DefaultY; }

    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void zoomReset();
    // Zooms by `factor` about `point` (parent coordinates); `point` stays where it is.
    void Zoom(double factor, QPointF point);

    void addMouseListeners();
    void removeMouseListeners();
    void addGestureListeners();
    void removeGestureListeners();

    // The pinch as the platform's gestures map onto it; centres in scene coordinates. A change that
    // is not a finite number above zero is ignored.
    void PinchBegin();
    void PinchUpdate(double scaleX, double scaleY, QPointF sceneCentre);
    void PinchEnd();

    // One step of the spring-back. The window's frames call it; tests call it to step frames.
    void OnEnterFrame();
    // Whether a spring-back step would change anything.
    bool IsSpringingBack() const;

signals:
    void childChanged();
    void useMaxWidthChanged();
    void zoomChanged();
    // A tap that neither moved nor pinched.
    void clicked();

protected:
    bool contains(const QPointF& point) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void initializeValues();
    void PointerDown(QPointF scenePos);
    void PointerMove(QPointF scenePos);
    void PointerUp();
    void placeX(double wanted, bool drag);
    void placeY(double wanted, bool drag);
    double Placed(double wanted, bool drag, bool atOrBelowFitted, double parentSize, double size,
                  double fitted) const;
    QPointF ToParent(QPointF scenePos) const;
    QPointF Centre() const; // the view's middle, in parent coordinates
    void WatchParent(QQuickItem* parent);
    void WatchWindow(QQuickWindow* window);
    void RequestFrame();

    double _ParentWidth;
    double _ParentHeight;
    double _DefaultScale;
    double _DefaultX;
    double _DefaultY;
    bool _IsMouseDown = false;
    bool _PreventClick = false;
    std::optional<QPointF> _PreviousPoint;
    bool _UseMaxWidth = false;
    QPointer<QQuickItem> _Child;
    bool _MouseListening = false;
    bool _GestureListening = false;
    bool _Pinching = false;
    double _PinchDistance = 0;
    QMetaObject::Connection _ChildWidth, _ChildHeight, _ParentW, _ParentH, _Frames;
};

} // namespace Tavlo::Core
