#pragma once
// SplashScreenBase: what both start-up displays share. It follows the stage's size, asks the
// subclass for its image by density class and aspect ratio, and closes itself on request. Each
// subclass places the image its own way and keeps its own class-wide Instance.
#include "SplashInfo.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <optional>

namespace Tavlo::App {

class SplashImageItem;

class SplashScreenBase : public QQuickItem
{
    Q_OBJECT

public:
    explicit SplashScreenBase(QQuickItem* parent = nullptr);

    // Called when the display is placed on the stage; without build settings it does nothing more.
    void initialize(const std::optional<SplashInfo>& info, QQuickItem* stage);
    // The image to show; the base answers the build's splash image.
    virtual QImage getImageClass(int dpiClass, const QString& aspectRatio) const;
    // Stops following the stage, raises the completion notice and clears Instance.
    void CloseSplashScreen();

    QQuickItem* splashImage() const;
    double splashImageWidth() const { return _SplashImageWidth; }
    double splashImageHeight() const { return _SplashImageHeight; }
    double stageWidth = 0;
    double stageHeight = 0;

signals:
    void completed();

protected:
    // Places the image after the stage changed size (stageWidth/stageHeight are already set).
    virtual void onStageResize() = 0;
    virtual void clearInstance() = 0;
    // The image for the stage as it is now, by the device's density class and the aspect ratio.
    QImage currentImageClass() const;
    // Replaces the displayed image.
    void setSplashImage(const QImage& image);

    std::optional<SplashInfo> _Info;
    QPointer<QQuickItem> _Stage;
    QPointer<SplashImageItem> _SplashImage;
    double _SplashImageWidth = 0;
    double _SplashImageHeight = 0;

private:
    void followStage();
};

} // namespace Tavlo::App
