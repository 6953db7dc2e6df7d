#pragma once
// DefaultSplashScreen: the start-up display of the Android build. Scales one start-up image to the
// stage by the build's scale mode ("zoom", "letterbox", "stretch"; anything else: unscaled) and
// centres it; stays until the application closes it.
#include "SplashScreenBase.h"

namespace Tavlo::App {

class DefaultSplashScreen : public SplashScreenBase
{
    Q_OBJECT

public:
    explicit DefaultSplashScreen(QQuickItem* parent = nullptr);
    ~DefaultSplashScreen() override;

    static DefaultSplashScreen* Instance() { return _Instance; }

    QString scaleMode = QStringLiteral("none");

    // The size the image takes on a stage of `stage` (layout units) in `mode`.
    static QSizeF ImageSize(const QString& mode, QSizeF stage, QSizeF image);

protected:
    void onStageResize() override;
    void clearInstance() override;

private:
    static inline DefaultSplashScreen* _Instance = nullptr;
    QImage _SplashImageClass;
    bool _HadImage = false;
};

} // namespace Tavlo::App
