#pragma once
// Chevron: the built-in arrow of two rounded bars at 45 degrees (a back or a next arrow), as the
// skins draw it. The bars are painted once into a picture of the device pixels they cover and
// copied from there on every frame; rotated rectangles would be rasterised anew each frame
// (under the software renderer, through a picture made and turned for every bar).
#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class Chevron : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(bool pointsLeft READ pointsLeft WRITE setPointsLeft NOTIFY pointsLeftChanged FINAL)

public:
    static constexpr double BarThickness = 3;
    // The bars' centres lie this far above and below the middle of the item.
    static constexpr double BarOffset = 3.5;

    explicit Chevron(QQuickItem* parent = nullptr);

    QColor color() const { return _Color; }
    void setColor(const QColor& color);
    bool pointsLeft() const { return _PointsLeft; }
    void setPointsLeft(bool left);

    // Paints the bars into `painter`, whose transform maps the item's coordinates.
    static void Paint(QPainter& painter, const QSizeF& size, const QColor& color, bool pointsLeft);

signals:
    void colorChanged();
    void pointsLeftChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor _Color = Qt::white;
    bool _PointsLeft = false;
};

} // namespace Tavlo::Viewer
