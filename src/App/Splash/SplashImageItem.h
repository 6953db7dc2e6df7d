#pragma once
// The picture of a splash screen, drawn into whatever size it is given.
#include <QImage>
#include <QQuickPaintedItem>

namespace Tavlo::App {

class SplashImageItem : public QQuickPaintedItem
{
    Q_OBJECT
public:
    SplashImageItem(const QImage& image, QQuickItem* parent);
    const QImage& Image() const { return _Image; }
    void paint(QPainter* painter) override;

private:
    QImage _Image;
};

} // namespace Tavlo::App
