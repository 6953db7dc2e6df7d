#pragma once
// ImageControlBitmap: the bitmap element of an image control. Loads one address through the app's
// bitmap loader (the shared network manager with its disk cache) and draws the picture at
// `imageScale`, fitted into its box without distortion. The picture goes into a texture of the
// device pixels it covers, so a picture fetched for its box at the viewer's scale is drawn pixel
// for pixel, not enlarged by the scale the viewer draws at. `status`, `progress` and `sourceSize`
// read like those of a QML Image, so tools that wait for pictures see these too. A picture that comes
// into an empty place FadeAfterMs or more after it was asked for fades in over FadeInMs (`fading`
// meanwhile, which the same tools wait for).
#include "Core/Platform/IBitmapLoader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QPropertyAnimation;

namespace Tavlo::Viewer {

class ImageControlBitmap : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(double imageScale READ imageScale WRITE setImageScale NOTIFY imageScaleChanged FINAL)
    Q_PROPERTY(int status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY statusChanged FINAL)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged FINAL)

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
    bool fading() const;
    static constexpr int FadeInMs = 150;
    static constexpr int FadeAfterMs = 100;
    // Where the picture is drawn, in the item's coordinates.
    QRectF PictureRect() const;
    // The picture fills the whole box, enlarged where needed, instead of being fitted in.
    void SetFillsBox(bool on);

signals:
    void sourceChanged();
    void imageScaleChanged();
    void statusChanged();
    void completed();
    void ioError(const QString& text);
    void fadingChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void SetStatus(Status status);
    void StartLoad(bool fresh = false);
    void UpdateImplicitSize();

    QUrl _Source;
    double _ImageScale = 1;
    bool _FillsBox = false;
    Status _Status = Null;
    QImage _Image;
    // The picture at the device size it was last drawn at, and what it was made from.
    QImage _DeviceImage;
    qint64 _DeviceImageKey = 0;
    bool _TextureStale = true;
    QPointer<Core::Platform::BitmapRequest> _Request;
    int _Generation = 0;
    QPropertyAnimation* _Fade;
    QElapsedTimer _LoadClock; // since the picture was asked for
};

} // namespace Tavlo::Viewer
