#include "Chevron.h"

#include "SoftwarePaint.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <cmath>

namespace Tavlo::Viewer {

namespace {
// Under the software renderer: the bars painted at the device pixels they cover, with the same
// fraction of a pixel as the item's place, and copied at whole pixels. Painted anew only when the
// scale, that fraction, the size or the colour changes (a scroll by whole device pixels does not).
class SoftwareChevronNode : public QSGRenderNode
{
public:
    explicit SoftwareChevronNode(QQuickWindow* window) : _Window(window) {}

    void Set(const QSizeF& size, const QColor& color, bool pointsLeft)
    {
        if (size == _Size && color == _Color && pointsLeft == _PointsLeft) return;
        _Size = size;
        _Color = color;
        _PointsLeft = pointsLeft;
        _Picture = QImage();
        markDirty(DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        if (_Size.isEmpty()) return;
        QPainter* painter = SoftwarePainter(_Window, this, state);
        if (!painter) return;
        const QTransform world = matrix()->toTransform();
        if (world.isRotating()) { // turned with its screen: painted straight through
            painter->setTransform(world);
            painter->setRenderHint(QPainter::Antialiasing, true);
            Chevron::Paint(*painter, _Size, _Color, _PointsLeft);
            return;
        }
        const qreal ratio = _Window->effectiveDevicePixelRatio();
        // The item's corner in device pixels, split into a whole part (where the copy goes) and the
        // fraction the picture is painted at.
        const QPointF corner = world.map(QPointF(0, 0)) * ratio;
        const QPoint whole(int(std::floor(corner.x())) - Margin, int(std::floor(corner.y())) - Margin);
        const QPointF fraction = corner - QPointF(whole);
        const QSizeF scale(world.m11() * ratio, world.m22() * ratio);
        if (_Picture.isNull() || scale != _Scale || fraction != _Fraction) {
            _Scale = scale;
            _Fraction = fraction;
            const QSize pixels(int(std::ceil(_Size.width() * scale.width() + fraction.x())) + Margin,
                               int(std::ceil(_Size.height() * scale.height() + fraction.y())) + Margin);
            _Picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            _Picture.fill(Qt::transparent);
            QPainter p(&_Picture);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.translate(fraction);
            p.scale(scale.width(), scale.height());
            Chevron::Paint(p, _Size, _Color, _PointsLeft);
        }
        painter->setTransform(QTransform());
        painter->scale(1 / ratio, 1 / ratio);
        painter->drawImage(whole, _Picture);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override
    {
        // The antialiased edges of the turned bars reach a little past the item.
        return QRectF(QPointF(0, 0), _Size).adjusted(-Margin, -Margin, Margin, Margin);
    }

private:
    static constexpr int Margin = 2;
    QQuickWindow* _Window;
    QSizeF _Size;
    QColor _Color;
    bool _PointsLeft = false;
    QImage _Picture;
    QSizeF _Scale;
    QPointF _Fraction;
};
} // namespace

Chevron::Chevron(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void Chevron::setColor(const QColor& color)
{
    if (_Color == color) return;
    _Color = color;
    update();
    emit colorChanged();
}

void Chevron::setPointsLeft(bool left)
{
    if (_PointsLeft == left) return;
    _PointsLeft = left;
    update();
    emit pointsLeftChanged();
}

void Chevron::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void Chevron::Paint(QPainter& painter, const QSizeF& size, const QColor& color, bool pointsLeft)
{
    // Two bars of the item's width, each turned about its own centre: the upper one by +45 degrees
    // (clockwise) for a next arrow, by -45 for a back arrow, the lower one the other way.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double turn = pointsLeft ? -45 : 45;
    const QRectF bar(-size.width() / 2, -BarThickness / 2, size.width(), BarThickness);
    for (const double side : {-1.0, 1.0}) {
        painter.save();
        painter.translate(size.width() / 2, size.height() / 2 + side * BarOffset);
        painter.rotate(-side * turn);
        painter.drawRoundedRect(bar, BarThickness / 2, BarThickness / 2);
        painter.restore();
    }
}

QSGNode* Chevron::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    if (!win || size().isEmpty()) {
        delete old;
        return nullptr;
    }
    if (win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = static_cast<SoftwareChevronNode*>(old);
        if (!node) node = new SoftwareChevronNode(win);
        node->Set(size(), _Color, _PointsLeft);
        return node;
    }
    // Other renderers: a texture at the device pixels the item covers now, drawn smoothly.
    const qreal scale = mapRectToScene(QRectF(0, 0, 1, 1)).width() * win->effectiveDevicePixelRatio();
    QImage picture((size() * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(scale, scale);
        Paint(p, size(), _Color, _PointsLeft);
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) node = win->createImageNode();
    node->setTexture(win->createTextureFromImage(picture));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}

} // namespace Tavlo::Viewer
