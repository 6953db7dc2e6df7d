#include "SplashImageItem.h"

#include <QPainter>
#include <QQuickWindow>

namespace Tavlo::App {

SplashImageItem::SplashImageItem(const QImage& image, QQuickItem* parent)
    : QQuickPaintedItem(parent), _Image(image)
{
    setObjectName(QStringLiteral("splashImage"));
    setSize(image.size());
    setZ(-1); // beneath all other children of the splash screen
}

QSize SplashImageItem::PixelSize() const
{
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (size() * ratio).toSize();
}

void SplashImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    const QSize pixels = PixelSize();
    if (pixels == _ScaledSize || pixels.isEmpty() || _Image.isNull()) return;
    _ScaledSize = pixels;
    _Scaled = std::async(std::launch::async, [image = _Image, pixels] {
                  return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
              }).share();
}

void SplashImageItem::paint(QPainter* painter)
{
    if (_Scaled.valid() && _ScaledSize == PixelSize()) {
        painter->drawImage(boundingRect(), _Scaled.get());
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), _Image);
}

} // namespace Tavlo::App
