#pragma once
// The picture of a splash screen, drawn into whatever size it is given.
#include <QImage>
#include <QQuickPaintedItem>
#include <future>

namespace Tavlo::App {

class SplashImageItem : public QQuickPaintedItem
{
    Q_OBJECT
public:
    SplashImageItem(const QImage& image, QQuickItem* parent);
    const QImage& Image() const { return _Image; }
    void paint(QPainter* painter) override;

    // A scaling begun before any item exists (the splash's picture, scaled while the engine and
    // the window are made): the item that shows `source` at `pixels` device pixels takes it
    // instead of scaling again. Callable from any thread.
    static void OfferScaled(const QImage& source, QSize pixels, std::shared_future<QImage> scaled);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QSize PixelSize() const;

    QImage _Image;
    // The picture smoothly scaled to the item's size in device pixels, made beside the GUI thread
    // as soon as the size is known, so the first frame only copies it.
    std::shared_future<QImage> _Scaled;
    QSize _ScaledSize;
};

} // namespace Tavlo::App
