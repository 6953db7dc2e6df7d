/*
 * Draws one start-up image stretched over its item, with the smooth scaling to device pixels
 * prepared ahead of the paint. A resize takes a scaling left by OfferScaled, if it fits, or starts
 * its own, and keeps the future. The next paint waits for that future and gives the picture to a
 * painter node under the software renderer, or to a textured node otherwise.
 */
#include "SplashImageItem.h"

#include "Viewer/Component/SoftwarePaint.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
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

// Holds a single offer, so a new one replaces the last; callers must hold OfferLock.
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
    // Copies of a QImage share a cacheKey, while the same file loaded twice does not. An offer
    // that doesn't match stays for a later call.
    if (!offered.scaled.valid() || offered.pixels != pixels || offered.source.cacheKey() != source.cacheKey())
        return {};
    return std::exchange(offered, {}).scaled;
}

// Under the software renderer: the picture painted onto the frame where the item is. A picture made
// at the device pixels the item covers is copied at whole pixels; any other is scaled smoothly.
class SoftwareSplashNode : public QSGRenderNode
{
public:
    explicit SoftwareSplashNode(QQuickWindow* window) : _Window(window) {}

    void Set(const QImage& picture, const QSizeF& size)
    {
        // An unchanged picture and size leave the node clean, so no repaint is asked for.
        if (picture.cacheKey() == _Picture.cacheKey() && size == _Size) return;
        _Picture = picture;
        _Size = size;
        markDirty(DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        if (_Picture.isNull() || _Size.isEmpty()) return;
        QPainter* painter = Viewer::SoftwarePainter(_Window, this, state);
        if (!painter) return;
        const QTransform world = matrix()->toTransform();
        const qreal ratio = _Window->effectiveDevicePixelRatio();
        if (const auto corner = Viewer::OneToOneCorner(world, rect(), _Picture.size(), ratio)) {
            // Makes one painter unit one device pixel: at ratio 2, a 640-pixel-wide picture spans
            // 320 layout units.
            painter->setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
            painter->drawImage(*corner, _Picture);
            return;
        }
        painter->setTransform(world);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(QPointF(0, 0), _Size), _Picture);
    }
    StateFlags changedStates() const override { return {}; }
    // Promises the renderer that render paints nothing outside rect().
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), _Size); }

private:
    QQuickWindow* _Window;
    QImage _Picture;
    QSizeF _Size;
};
} // namespace

void SplashImageItem::OfferScaled(const QImage& source, QSize pixels, std::shared_future<QImage> scaled)
{
    const std::lock_guard<std::mutex> guard(OfferLock());
    Offered() = {source, pixels, std::move(scaled)};
}

SplashImageItem::SplashImageItem(const QImage& image, QQuickItem* parent)
    : QQuickItem(parent), _Image(image)
{
    setFlag(ItemHasContents, true);
    setObjectName(QStringLiteral("splashImage"));
    setSize(image.size());
    setZ(-1); // beneath all other children of the splash screen
}

QSize SplashImageItem::PixelSize() const
{
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // An item of 320 x 480 at ratio 2 gives 640 x 960; fractions are rounded.
    return (size() * ratio).toSize();
}

void SplashImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
    const QSize pixels = PixelSize();
    // A mere move, or a resize that rounds to the same pixels, keeps the current scaling.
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
    // The task works on its own copies, so it reads nothing of the item while running. The aspect
    // ratio is ignored because the item's size already decides the shape.
    _Scaled = std::async(std::launch::async, [image = _Image, pixels] {
                  return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
              }).share();
}

QImage SplashImageItem::Picture() const
{
    // get() blocks until the scaling is done. If the pixel ratio changed without a resize, the
    // sizes differ and the unscaled image is used.
    if (_Scaled.valid() && _ScaledSize == PixelSize()) return _Scaled.get();
    return _Image;
}

QSGNode* SplashImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    const QImage picture = win && !size().isEmpty() ? Picture() : QImage();
    // Also covers a missing window and an empty size, so win is non-null below.
    if (picture.isNull()) {
        delete old;
        return nullptr;
    }
    if (win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The cast relies on the window keeping one graphics API for the node's lifetime.
        auto* node = static_cast<SoftwareSplashNode*>(old);
        if (!node) node = new SoftwareSplashNode(win);
        node->Set(picture, size());
        return node;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) node = win->createImageNode();
    // A new node has no texture even if _TexturePicture still matches, hence both tests.
    if (!node->texture() || _TexturePicture != picture.cacheKey()) {
        node->setTexture(win->createTextureFromImage(picture));
        // The node now deletes the texture when it is replaced or the node goes.
        node->setOwnsTexture(true);
        _TexturePicture = picture.cacheKey();
    }
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}

} // namespace Tavlo::App
