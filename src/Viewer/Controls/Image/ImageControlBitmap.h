#pragma once
// ImageControlBitmap: the bitmap element of an image control. Loads one address through the app's
// bitmap loader (the shared network manager with its disk cache) and draws the picture at
// `imageScale`, fitted into its box without distortion. `status`, `progress` and `sourceSize`
// read like those of a QML Image, so tools that wait for pictures see these too.
#include "Core/Platform/IBitmapLoader.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class ImageControlBitmap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(double imageScale READ imageScale WRITE setImageScale NOTIFY imageScaleChanged FINAL)
    Q_PROPERTY(int status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY statusChanged FINAL)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY statusChanged FINAL)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit ImageControlBitmap(QQuickItem* parent = nullptr);

    QUrl source() const { return _Source; }
    // A new address starts a load; the empty address drops the picture.
    void setSource(const QUrl& source);
    // Loads the same address again from the server, past every cache; the picture shown stays
    // until the new one is in.
    Q_INVOKABLE void reload();
    double imageScale() const { return _ImageScale; }
    void setImageScale(double scale);
    int status() const { return _Status; }
    double progress() const { return _Status == Ready ? 1.0 : 0.0; }
    QSize sourceSize() const { return _Image.size(); }
    const QImage& Image() const { return _Image; }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void imageScaleChanged();
    void statusChanged();
    void completed();
    void ioError(const QString& text);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void SetStatus(Status status);
    void StartLoad(bool fresh = false);
    void UpdateImplicitSize();

    QUrl _Source;
    double _ImageScale = 1;
    Status _Status = Null;
    QImage _Image;
    QPointer<Core::Platform::BitmapRequest> _Request;
    int _Generation = 0;
};

} // namespace Tavlo::Viewer
