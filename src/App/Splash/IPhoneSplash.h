#pragma once
// IPhoneSplash: the iOS build's splash, with a low- and a high-resolution image.
#include "IPhoneSplashScreen.h"

namespace Tavlo::App {

class IPhoneSplash : public IPhoneSplashScreen
{
    Q_OBJECT
public:
    explicit IPhoneSplash(QQuickItem* parent = nullptr);
    QImage SplashImageLow;
    QImage SplashImageHigh;
    // The high-resolution image on screens more than 900 pixels high.
    QImage getImageClass(int dpiClass, const QString& aspectRatio) const override;
};

} // namespace Tavlo::App
