#include "SplashImageItem.h"

#include <QPainter>

namespace Tavlo::App {

SplashImageItem::SplashImageItem(const QImage& image, QQuickItem* parent)
    : QQuickPaintedItem(parent), _Image(image)
{
    setObjectName(QStringLiteral("splashImage"));
    setSize(image.size());
    setZ(-1); // beneath all other children of the splash screen
}

void SplashImageItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), _Image);
}

} // namespace Tavlo::App
