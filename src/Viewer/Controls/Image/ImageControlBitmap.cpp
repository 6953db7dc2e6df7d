#include "ImageControlBitmap.h"

#include "Core/Platform/Services.h"
#include "Viewer/Component/SoftwarePaint.h"

#include <QLineF>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QTimer>
#include <cmath>

namespace Tavlo::Viewer {

namespace {
// The picture under the software renderer. Every screen is drawn scaled by the viewer's scale, and
// the raster engine takes any scaled picture through its resampling path even when the texture is
// already exactly the device pixels it covers. This node draws such a picture as a plain copy at
// whole device pixels, and falls back to the scaled drawing whenever it does not cover them 1:1
// (during a zoom, before the texture is made anew).
class DevicePixelNode : public QSGRenderNode
{
public:
    explicit DevicePixelNode(QQuickWindow* window) : _Window(window) {}

    void SetPicture(const QImage& image, qreal devicePixelRatio)
    {
        _Pixmap = QPixmap::fromImage(image);
        _Pixmap.setDevicePixelRatio(devicePixelRatio);
        markDirty(DirtyMaterial);
    }
    void SetRect(const QRectF& rect)
    {
        if (rect == _Rect) return;
        _Rect = rect;
        markDirty(DirtyGeometry);
    }

    void render(const RenderState* state) override
    {
        if (_Pixmap.isNull()) return;
        // The transform is the node's to apply too.
        QPainter* painter = SoftwarePainter(_Window, this, state);
        if (!painter) return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setOpacity(inheritedOpacity());
        const QTransform world = matrix()->toTransform();
        const qreal ratio = _Pixmap.devicePixelRatio();
        if (const auto corner = OneToOneCorner(world, _Rect, _Pixmap.size(), ratio)) {
            painter->setTransform(QTransform());
            painter->drawPixmap(QPointF(*corner) / ratio, _Pixmap);
        } else {
            painter->setTransform(world);
            painter->drawPixmap(_Rect, _Pixmap, QRectF(_Pixmap.rect()));
        }
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        return _Pixmap.hasAlphaChannel() || _Translucent ? BoundedRectRendering
                                                         : BoundedRectRendering | OpaqueRendering;
    }
    // While the picture fades in, what lies below it shows through.
    void SetTranslucent(bool on) { _Translucent = on; }
    QRectF rect() const override { return _Rect; }

private:
    QQuickWindow* _Window;
    QPixmap _Pixmap;
    QRectF _Rect;
    bool _Translucent = false;
};

bool SoftwareRendered(const QQuickWindow* window)
{
    return window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}
} // namespace

ImageControlBitmap::ImageControlBitmap(QQuickItem* parent)
    : QQuickItem(parent), _Fade(new QPropertyAnimation(this, "opacity", this))
{
    setFlag(ItemHasContents, true);
    _Fade->setDuration(FadeInMs);
    _Fade->setStartValue(0.0);
    _Fade->setEndValue(1.0);
    _Fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(_Fade, &QAbstractAnimation::stateChanged, this, [this] {
        update(); // the node is opaque again once the fade is over
        emit fadingChanged();
    });
}

bool ImageControlBitmap::fading() const
{
    return _Fade->state() == QAbstractAnimation::Running;
}

void ImageControlBitmap::setSource(const QUrl& source)
{
    if (_Request) {
        _Request->Abort();
        _Request->deleteLater();
        _Request = nullptr;
    }
    ++_Generation;
    const bool changed = _Source != source;
    _Source = source;
    if (changed) emit sourceChanged();
    if (source.isEmpty()) {
        SetStatus(Null);
        return;
    }
    SetStatus(Loading);
    _LoadClock.start();
    // The download starts on the next turn of the event loop, so that building a screen full of
    // pictures is not held up by cache lookups and its first frame comes sooner.
    const int generation = ++_Generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == _Generation && _Status == Loading) StartLoad();
    });
}

void ImageControlBitmap::reload()
{
    if (_Source.isEmpty()) return;
    if (_Request) {
        _Request->Abort();
        _Request->deleteLater();
        _Request = nullptr;
    }
    ++_Generation;
    SetStatus(Loading);
    StartLoad(true);
}

void ImageControlBitmap::StartLoad(bool fresh)
{
    auto& loader = Core::Platform::Services::Instance().BitmapLoader();
    auto* request = fresh ? loader.Reload(_Source, this) : loader.Load(_Source, this);
    _Request = request;
    connect(request, &Core::Platform::BitmapRequest::completed, this, [this, request](const QImage& image) {
        if (_Request != request) return;
        _Request = nullptr;
        request->deleteLater();
        // A picture that comes late into an empty place fades in. One that comes with its screen
        // (from the cache, a near service) is part of how the screen appears, and one loaded anew
        // over the picture shown (a webcam's) replaces it at once.
        const bool fadeIn = _Image.isNull() && _LoadClock.isValid() && _LoadClock.elapsed() >= FadeAfterMs;
        _Image = image;
        _TextureStale = true;
        if (fadeIn) {
            _Fade->stop();
            _Fade->start();
        }
        UpdateImplicitSize();
        update();
        SetStatus(Ready);
        emit completed();
    });
    connect(request, &Core::Platform::BitmapRequest::failed, this, [this, request](const QString& text) {
        if (_Request != request) return;
        _Request = nullptr;
        request->deleteLater();
        SetStatus(Error);
        emit ioError(text);
    });
}

void ImageControlBitmap::setImageScale(double scale)
{
    if (qFuzzyCompare(_ImageScale, scale)) return;
    _ImageScale = scale;
    UpdateImplicitSize();
    update();
    emit imageScaleChanged();
}

void ImageControlBitmap::SetStatus(Status status)
{
    if (_Status == status) return;
    _Status = status;
    emit statusChanged();
}

void ImageControlBitmap::UpdateImplicitSize()
{
    if (_Image.isNull()) {
        setImplicitSize(0, 0);
        return;
    }
    double w = _Image.width() * _ImageScale;
    double h = _Image.height() * _ImageScale;
    // A picture wider than its box shrinks to the box's width, keeping its proportions.
    if (width() > 0 && w > width() + 0.5) {
        h = h * width() / w;
        w = width();
    }
    setImplicitSize(w, h);
}

void ImageControlBitmap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) UpdateImplicitSize();
    if (newGeometry.size() != oldGeometry.size()) update();
}

void ImageControlBitmap::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // A new window or parent may draw at another scale.
    if (change == ItemSceneChange || change == ItemParentHasChanged ||
        change == ItemDevicePixelRatioHasChanged)
        update();
}

void ImageControlBitmap::SetFillsBox(bool on)
{
    if (_FillsBox == on) return;
    _FillsBox = on;
    update();
}

QRectF ImageControlBitmap::PictureRect() const
{
    if (_Image.isNull() || width() <= 0 || height() <= 0) return {};
    if (_FillsBox) return boundingRect();
    QSizeF size = QSizeF(_Image.size()) * _ImageScale;
    // Never larger than the box; a picture made for the box fills it exactly.
    if (size.width() > width() || size.height() > height())
        size.scale(width(), height(), Qt::KeepAspectRatio);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QSGNode* ImageControlBitmap::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QRectF target = PictureRect();
    if (target.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    // Device pixels per unit of this item: the scales of every ancestor and the screen's ratio.
    const double deviceScale =
        QLineF(mapToScene({0, 0}), mapToScene({1, 0})).length() * window()->effectiveDevicePixelRatio();
    if (deviceScale <= 0) {
        delete old;
        return nullptr;
    }
    const QSize deviceSize(qMax(1, int(std::lround(target.width() * deviceScale))),
                           qMax(1, int(std::lround(target.height() * deviceScale))));
    // The texture is exactly the device pixels the picture covers: drawn 1:1, never resampled on
    // screen. A picture of another size is scaled once, here, with a smooth filter.
    const qint64 key = _Image.cacheKey() ^ (qint64(deviceSize.width()) << 32) ^ deviceSize.height();
    const bool remake = _TextureStale || key != _DeviceImageKey || !old;
    if (remake) {
        _DeviceImage = deviceSize == _Image.size()
                           ? _Image
                           : _Image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        _DeviceImageKey = key;
        _TextureStale = false;
    }
    // Whole device pixels: the picture's corner on the pixel grid, its size the texture's.
    const QPointF axis = mapToScene({1, 0}) - mapToScene({0, 0});
    if (qFuzzyIsNull(axis.y()) && axis.x() > 0) { // not turned: the grid runs along the item's axes
        const QPointF corner = mapToScene(target.topLeft()) * window()->effectiveDevicePixelRatio();
        const QPointF snapped(std::round(corner.x()), std::round(corner.y()));
        target.translate((snapped - corner) / deviceScale);
    }
    target.setSize(QSizeF(deviceSize) / deviceScale);

    if (SoftwareRendered(window())) {
        auto* node = static_cast<DevicePixelNode*>(old);
        if (!node) node = new DevicePixelNode(window());
        if (remake) node->SetPicture(_DeviceImage, window()->effectiveDevicePixelRatio());
        node->SetRect(target);
        node->SetTranslucent(fading());
        return node;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (remake) {
        if (!node) node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(_DeviceImage));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
    }
    node->setRect(target);
    return node;
}

} // namespace Tavlo::Viewer
