/*
 * Fills in the iOS start-up settings, taking the app id and store addresses from the same
 * BuildSettings as the Android build.
 */
#include "Main_IPhone.h"

#include "Main_Android.h"
#include "StartupImage.h"

namespace Tavlo::App {

Main_IPhone::Main_IPhone(QQuickItem* parent) : ViewerApp(parent)
{
    // Called here so that virtual calls reach this class's override.
    Construct();
}

void Main_IPhone::InitializeAppParameters()
{
    _AppId = BuildSettings::RunAppId();
    _ErrorStartupImage = StartupImage::HighUrl();
    _StartupBackgroundColor = 0xFFFFFF;
    _ApplicationBackgroundColor = 0xFFFFFF;
    _AppleStoreAppUrl = BuildSettings::AppleStoreAppUrl();
    _AndroidMarketAppUrl = BuildSettings::AndroidMarketAppUrl();
    _SplashScaleMode = QStringLiteral("stretch");
}

} // namespace Tavlo::App
