/*
 * Draws the splash picture from a copy scaled on another thread. A size change first looks for a
 * matching scaling offered in advance, then starts its own if there is none; paint() waits for the
 * result. The offer sits in a single process-wide slot guarded by a mutex, so it can be made
 * before any item exists.
 */
#include "SplashImageItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <mutex>
#include <utility>

namespace Tavlo::App {

namespace {
struct OfferedScale
{
    QImage source;
    QSize pixels;
    std::shared_future<QImage> scaled;
};

std::mutex& OfferLock()
{
    static std::mutex lock;
    return lock;
}

OfferedScale& Offered()
{
    static OfferedScale offered;
    return offered;
}

// The offered scaling when it is of this image at this size; it is taken only once.
std::shared_future<QImage> TakeOffered(const QImage& source, QSize pixels)
{
    const std::lock_guard<std::mutex> guard(OfferLock());
    OfferedScale& offered = Offered();
    if (!offered.scaled.valid() || offered.pixels != pixels || offered.source.cacheKey() != source.cacheKey())
        return {};
    // Emptying the slot under the same lock gives the offer to one item only and releases its
    // source image.
    return std::exchange(offered, {}).scaled;
}
} // namespace

void SplashImageItem::OfferScaled(const QImage& source, QSize pixels, std::shared_future<QImage> scaled)
{
    const std::lock_guard<std::mutex> guard(OfferLock());
    // A new offer replaces one that nobody has taken.
    Offered() = {source, pixels, std::move(scaled)};
}

SplashImageItem::SplashImageItem(const QImage& image, QQuickItem* parent)
    : QQuickPaintedItem(parent), _Image(image)
{
    setObjectName(QStringLiteral("splashImage"));
    // This already triggers geometryChange(), so _Image has to be initialised before it.
    setSize(image.size());
    setZ(-1); // beneath all other children of the splash screen
}

QSize SplashImageItem::PixelSize() const
{
    // Outside a window the ratio is 1. A 320 x 480 item at ratio 2 needs 640 x 960 pixels.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (size() * ratio).toSize();
}

void SplashImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    const QSize pixels = PixelSize();
    // Moves without a change in pixel size end here and keep the present scaling.
    if (pixels == _ScaledSize || pixels.isEmpty() || _Image.isNull()) return;
    _ScaledSize = pixels;
    if (auto offered = TakeOffered(_Image, pixels); offered.valid()) {
        _Scaled = std::move(offered);
        return;
    }
    if (pixels == _Image.size()) { // nothing to scale (the item's first size is the image's own)
        std::promise<QImage> same;
        same.set_value(_Image);
        _Scaled = same.get_future().share();
        return;
    }
    // The task holds its own copies of the image and size, so it never touches the item. Releasing
    // the last handle to a std::async result waits for the task, so replacing or destroying
    // _Scaled can block until then.
    _Scaled = std::async(std::launch::async, [image = _Image, pixels] {
                  return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
              }).share();
}

void SplashImageItem::paint(QPainter* painter)
{
    // The pixel ratio can change without a geometry change; the scaled copy then no longer fits,
    // and the original is drawn with smooth transformation instead.
    if (_Scaled.valid() && _ScaledSize == PixelSize()) {
        painter->drawImage(boundingRect(), _Scaled.get());
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), _Image);
}

} // namespace Tavlo::App
