/*
 * Supplies the app id, store addresses and splash settings of the Android build. Values come from
 * the build unless environment variables replace the store ones or SetRunAppId replaces the id.
 * InitializeAppParameters copies them into the application's fields, so SetRunAppId has to come
 * before it.
 */
#include "Main_Android.h"

#include "StartupImage.h"

#include <QUrl>
#include <QUrlQuery>

namespace Tavlo::App {

namespace {
QString setting(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset.
    return value.isEmpty() ? fallback : value;
}
int runAppId = 0;
} // namespace

double BuildSettings::RunAppId()
{
    // Zero and negative ids both fall back to the build's AppId.
    return runAppId > 0 ? runAppId : AppId;
}

void BuildSettings::SetRunAppId(int appId)
{
    runAppId = appId;
}

QString BuildSettings::AppleStorePage(const QString& storeId)
{
    return QStringLiteral("https://apps.apple.com/app/id") +
           QString::fromLatin1(QUrl::toPercentEncoding(storeId));
}

QString BuildSettings::AndroidMarketPage(const QString& packageName)
{
    QUrl url(QStringLiteral("https://play.google.com/store/apps/details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), packageName);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString BuildSettings::AppleStoreAppUrl()
{
    // A whole address from the environment wins; a replaced store id only changes the fallback
    // address.
    return setting("TAVLO_APPLE_STORE_URL", AppleStorePage(setting("TAVLO_APPLE_STORE_ID", AppleStoreId)));
}

QString BuildSettings::AndroidMarketAppUrl()
{
    return setting("TAVLO_ANDROID_MARKET_URL",
                   AndroidMarketPage(setting("TAVLO_ANDROID_PACKAGE", AndroidPackageName)));
}

Main_Android::Main_Android(QQuickItem* parent) : ViewerApp(parent)
{
    // Virtual calls made from here reach this class's InitializeAppParameters; from a base
    // constructor they would not.
    Construct();
}

void Main_Android::InitializeAppParameters()
{
    _AppId = BuildSettings::RunAppId();
    _ErrorStartupImage = StartupImage::LowUrl();
    _StartupBackgroundColor = 0xFFFFFF;
    _ApplicationBackgroundColor = 0xFFFFFF;
    _AppleStoreAppUrl = BuildSettings::AppleStoreAppUrl();
    _AndroidMarketAppUrl = BuildSettings::AndroidMarketAppUrl();
    _SplashScaleMode = QStringLiteral("letterbox");
}

} // namespace Tavlo::App
