#pragma once
// IPhoneSplashScreen: the start-up display of the iOS build. Draws its image unscaled: first at the
// top-left corner, then on every later resize with its bottom edge on the stage's bottom edge.
#include "SplashInfo.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <optional>

namespace Tavlo::App {

class SplashImageItem;

class IPhoneSplashScreen : public QQuickItem
{
    Q_OBJECT

public:
    explicit IPhoneSplashScreen(QQuickItem* parent = nullptr);
    ~IPhoneSplashScreen() override;

    static IPhoneSplashScreen* Instance() { return _Instance; }

    void initialize(const std::optional<SplashInfo>& info, QQuickItem* stage);
    virtual QImage getImageClass(int dpiClass, const QString& aspectRatio) const;
    void CloseSplashScreen();

    QQuickItem* splashImage() const;
    double splashImageWidth() const { return _SplashImageWidth; }
    double splashImageHeight() const { return _SplashImageHeight; }
    double stageWidth = 0;
    double stageHeight = 0;

signals:
    void completed();

private:
    void onStageResize();

    static inline IPhoneSplashScreen* _Instance = nullptr;
    std::optional<SplashInfo> _Info;
    QPointer<QQuickItem> _Stage;
    QPointer<SplashImageItem> _SplashImage;
    double _SplashImageWidth = 0;
    double _SplashImageHeight = 0;
    bool _IsCreated = false;
};

} // namespace Tavlo::App
