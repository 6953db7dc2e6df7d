/*
 * Loads both start-up images on construction and picks one by screen height alone, ignoring the
 * density class and aspect ratio it is passed; a height of exactly 900 takes the low one.
 */
#include "IPhoneSplash.h"

#include "App/StartupImage.h"
#include "Core/Platform/Services.h"

namespace Tavlo::App {

IPhoneSplash::IPhoneSplash(QQuickItem* parent)
    : IPhoneSplashScreen(parent), SplashImageLow(StartupImage::Low()), SplashImageHigh(StartupImage::High())
{
}

QImage IPhoneSplash::getImageClass(int, const QString&) const
{
    return Core::Platform::Services::Instance().DeviceInfo().Resolution().height() > 900 ? SplashImageHigh
                                                                                         : SplashImageLow;
}

} // namespace Tavlo::App
