#pragma once
// The picture of a splash screen, drawn into whatever size it is given. Under the software renderer
// it is drawn straight from its picture onto the frame, without a copy of its own.
#include <QImage>
#include <QQuickItem>
#include <future>

namespace Tavlo::App {

class SplashImageItem : public QQuickItem
{
    Q_OBJECT
public:
    SplashImageItem(const QImage& image, QQuickItem* parent);
    const QImage& Image() const { return _Image; }

    // A scaling begun before any item exists (the splash's picture, scaled while the engine and
    // the window are made): the item that shows `source` at `pixels` device pixels takes it
    // instead of scaling again. Callable from any thread.
    static void OfferScaled(const QImage& source, QSize pixels, std::shared_future<QImage> scaled);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QSize PixelSize() const;
    // What is drawn: the scaled picture once it is made for the item's size, else the image itself.
    QImage Picture() const;

    QImage _Image;
    // The picture smoothly scaled to the item's size in device pixels, made beside the GUI thread
    // as soon as the size is known, so the first frame only copies it.
    std::shared_future<QImage> _Scaled;
    QSize _ScaledSize;
    qint64 _TexturePicture = 0; // the picture in the texture of renderers other than the software one
};

} // namespace Tavlo::App
