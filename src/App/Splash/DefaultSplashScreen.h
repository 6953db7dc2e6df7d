#pragma once
// DefaultSplashScreen: the start-up display of the Android build. Scales one start-up image to the
// stage by the build's scale mode ("zoom", "letterbox", "stretch"; anything else: unscaled) and
// centres it; stays until the application closes it.
#include "SplashInfo.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <optional>

namespace Tavlo::App {

class SplashImageItem;

class DefaultSplashScreen : public QQuickItem
{
    Q_OBJECT

public:
    explicit DefaultSplashScreen(QQuickItem* parent = nullptr);
    ~DefaultSplashScreen() override;

    static DefaultSplashScreen* Instance() { return _Instance; }

    // Called when the display is placed on the stage; without build settings it does nothing more.
    void initialize(const std::optional<SplashInfo>& info, QQuickItem* stage);
    // The image to show; the base answers the build's splash image.
    virtual QImage getImageClass(int dpiClass, const QString& aspectRatio) const;
    // Stops following the stage, raises the completion notice and clears Instance.
    void CloseSplashScreen();

    QQuickItem* splashImage() const;
    double splashImageWidth() const { return _SplashImageWidth; }
    double splashImageHeight() const { return _SplashImageHeight; }
    QString scaleMode = QStringLiteral("none");
    double stageWidth = 0;
    double stageHeight = 0;

signals:
    void completed();

private:
    void onStageResize();

    static inline DefaultSplashScreen* _Instance = nullptr;
    std::optional<SplashInfo> _Info;
    QPointer<QQuickItem> _Stage;
    QPointer<SplashImageItem> _SplashImage;
    QImage _SplashImageClass;
    double _SplashImageWidth = 0;
    double _SplashImageHeight = 0;
    bool _HadImage = false;
};

} // namespace Tavlo::App
