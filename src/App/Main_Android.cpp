#include "Main_Android.h"

#include "StartupImage.h"

namespace Tavlo::App {

QString BuildSettings::AppleStoreAppUrl()
{
    const QString url = qEnvironmentVariable("TAVLO_APPLE_STORE_URL");
    return url.isEmpty() ? QStringLiteral("https://appstore.example.com/app/tavlo-client-245") : url;
}

QString BuildSettings::AndroidMarketAppUrl()
{
    const QString url = qEnvironmentVariable("TAVLO_ANDROID_MARKET_URL");
    return url.isEmpty() ? QStringLiteral("https://market.example.com/details?id=com.example.tavlo.client245")
                         : url;
}

Main_Android::Main_Android(QQuickItem* parent) : ViewerApp(parent)
{
    Construct();
}

void Main_Android::InitializeAppParameters()
{
    _AppId = BuildSettings::AppId;
    _ErrorStartupImage = StartupImage::LowUrl();
    _StartupBackgroundColor = 0xFFFFFF;
    _ApplicationBackgroundColor = 0xFFFFFF;
    _AppleStoreAppUrl = BuildSettings::AppleStoreAppUrl();
    _AndroidMarketAppUrl = BuildSettings::AndroidMarketAppUrl();
    _SplashScaleMode = QStringLiteral("letterbox");
}

} // namespace Tavlo::App
