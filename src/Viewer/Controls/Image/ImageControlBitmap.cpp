#include "ImageControlBitmap.h"

#include "Core/Platform/Services.h"

#include <QPainter>
#include <QTimer>

namespace Tavlo::Viewer {

ImageControlBitmap::ImageControlBitmap(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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
        _Image = image;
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
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) UpdateImplicitSize();
}

void ImageControlBitmap::paint(QPainter* painter)
{
    if (_Image.isNull() || width() <= 0 || height() <= 0) return;
    QSizeF size = QSizeF(_Image.size()) * _ImageScale;
    // Never larger than the box; a picture made for the box fills it exactly.
    if (size.width() > width() || size.height() > height())
        size.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, _Image);
}

} // namespace Tavlo::Viewer
