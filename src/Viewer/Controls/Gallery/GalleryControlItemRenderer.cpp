/*
 * Joins a zoom view, a picture and a one-shot timer, then works by reacting to their signals.
 * setItem gives the picture its address, and a finished load gives it its size. A tap starts a
 * reload whose outcome comes back through the same completed and ioError signals as an ordinary
 * load, so _Reloading marks the loads that may show a hint.
 */
#include "GalleryControlItemRenderer.h"

#include "BL/AppStringTableManager.h"
#include "GalleryControl.h"
#include "Viewer/Controls/Image/ImageControlBitmap.h"

#include <QWheelEvent>

namespace Tavlo::Viewer {

GalleryControlItemRenderer::GalleryControlItemRenderer(QQuickItem* parent)
    : QQuickItem(parent), _ZoomView(new Core::ZoomView(this)), _Image(new ImageControlBitmap(this)),
      _HintTimer(new QTimer(this))
{
    _HintTimer->setSingleShot(true);
    _HintTimer->setInterval(RELOADED_HINT_MS);
    connect(_HintTimer, &QTimer::timeout, this, [this] { SetReloadHint({}); });
    connect(_Image, &ImageControlBitmap::ioError, this, [this] {
        // The flag is read and cleared in one step, so a failed ordinary load shows no hint. The
        // failure hint has no timer and stays until another reload replaces it.
        if (!std::exchange(_Reloading, false)) return;
        _HintTimer->stop();
        SetReloadHint(RELOAD_FAILED_KEY);
    });
    setClip(true);
    _ZoomView->setObjectName(QStringLiteral("zoomView"));
    _Image->setObjectName(QStringLiteral("image"));
    _ZoomView->setChild(_Image);
    connect(_ZoomView, &Core::ZoomView::clicked, this, &GalleryControlItemRenderer::activate);
    connect(_ZoomView, &Core::ZoomView::zoomChanged, this, &GalleryControlItemRenderer::OnZoomChanged);
    connect(_Image, &ImageControlBitmap::statusChanged, this,
            &GalleryControlItemRenderer::imageStatusChanged);
    connect(_Image, &ImageControlBitmap::completed, this, &GalleryControlItemRenderer::OnImageLoaded);
}

GalleryControlItemRenderer::~GalleryControlItemRenderer()
{
    // Without this report the gallery would keep a pointer to a destroyed page and the strip would
    // stay locked. _Gallery is null here if the gallery went first.
    if (_Gallery) _Gallery->SetRendererZoomed(this, false);
}

void GalleryControlItemRenderer::setItem(const QVariant& item)
{
    _Item = item;
    emit itemChanged();
    const QVariantMap fields = item.toMap();
    const QString source = fields.value(QStringLiteral("imageSource")).toString();
    if (source.isEmpty()) return;
    _Image->setSource(QUrl(source));
    _ReloadOnClickEnabled = fields.value(QStringLiteral("reloadOnClick")).toBool();
    // Pictures of the image service are drawn smoothed; others as they come.
    _Image->setSmooth(fields.value(QStringLiteral("isTrustedAccess")).toBool());
    _ZoomView->zoomReset();
}

void GalleryControlItemRenderer::setGallery(GalleryControl* gallery)
{
    if (_Gallery == gallery) return;
    // The old gallery has to hear this before the pointer changes. A page that is already zoomed
    // then reports to the new one at once, as no zoom change need follow.
    if (_Gallery) _Gallery->SetRendererZoomed(this, false);
    _Gallery = gallery;
    if (_Gallery && isZoomed()) _Gallery->SetRendererZoomed(this, true);
    emit galleryChanged();
}

int GalleryControlItemRenderer::imageStatus() const
{
    return _Image->status();
}

void GalleryControlItemRenderer::OnImageLoaded()
{
    // The picture's own pixel size; the zoom view fits it into this page.
    _Image->setSize(_Image->sourceSize());
    if (!std::exchange(_Reloading, false)) return;
    SetReloadHint(RELOADED_KEY);
    _HintTimer->start();
}

void GalleryControlItemRenderer::SetReloadHint(const QString& key)
{
    const QString hint = key.isEmpty() ? QString() : BL::AppStringTableManager::Instance().ReadNonBlank(key);
    if (hint == _ReloadHint) return;
    _ReloadHint = hint;
    emit reloadHintChanged();
}

bool GalleryControlItemRenderer::hasImage() const
{
    return !_Image->sourceSize().isEmpty();
}

void GalleryControlItemRenderer::activate()
{
    if (!_ReloadOnClickEnabled) return;
    _Reloading = true;
    // A tap 1500 ms into the 2000 ms hint would otherwise see the old timer blank the new hint 500
    // ms later.
    _HintTimer->stop();
    SetReloadHint(RELOADING_KEY);
    _Image->reload();
}

void GalleryControlItemRenderer::OnZoomChanged()
{
    const bool zoomed = isZoomed();
    // The gallery is told on every zoom step, which its set absorbs; isZoomedChanged goes out only
    // when the state flips.
    if (_Gallery) _Gallery->SetRendererZoomed(this, zoomed);
    if (zoomed == _WasZoomed) return;
    _WasZoomed = zoomed;
    emit isZoomedChanged();
}

void GalleryControlItemRenderer::wheelEvent(QWheelEvent* event)
{
    // What the zoom view leaves of the wheel stops here: the strip never scrolls by it.
    event->accept();
}

} // namespace Tavlo::Viewer
