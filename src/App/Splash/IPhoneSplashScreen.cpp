/*
 * Picks the splash image once, on the first stage resize, and afterwards only moves it vertically.
 */
#include "IPhoneSplashScreen.h"

#include "SplashImageItem.h"

namespace Tavlo::App {

IPhoneSplashScreen::IPhoneSplashScreen(QQuickItem* parent) : SplashScreenBase(parent)
{
    _Instance = this;
}

IPhoneSplashScreen::~IPhoneSplashScreen()
{
    clearInstance();
}

void IPhoneSplashScreen::clearInstance()
{
    if (_Instance == this) _Instance = nullptr;
}

void IPhoneSplashScreen::onStageResize()
{
    if (!_IsCreated) {
        const QImage image = currentImageClass();
        // Set even when the image is null, so no later resize asks again.
        _IsCreated = true;
        if (!image.isNull()) setSplashImage(image);
        return;
    }
    // A 960-high image on a 480-high stage gets y = -480, which cuts off its top.
    if (_SplashImage) _SplashImage->setY(stageHeight - _SplashImageHeight);
}

} // namespace Tavlo::App
