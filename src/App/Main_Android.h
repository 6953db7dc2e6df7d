#pragma once
// The Android build: the client's application id, store pages and start-up assets.
#include "ViewerApp.h"

namespace Tavlo::App {

// The client's store pages are built from its package name and store id (build settings, which
// TAVLO_ANDROID_PACKAGE and TAVLO_APPLE_STORE_ID replace) in the stores' standard address forms;
// TAVLO_APPLE_STORE_URL and TAVLO_ANDROID_MARKET_URL replace a whole address for a deployment.
// The client's values are CMake options of the build (TAVLO_CLIENT_*, see the README).
class BuildSettings
{
public:
    static constexpr double AppId = TAVLO_CLIENT_APP_ID;
    static inline const QString AndroidPackageName = QStringLiteral(TAVLO_CLIENT_ANDROID_PACKAGE);
    static inline const QString AppleStoreId = QStringLiteral(TAVLO_CLIENT_APPLE_STORE_ID);
    // The app id this run asks for: the build's, unless a development run names another (0: the build's).
    static double RunAppId();
    static void SetRunAppId(int appId);
    static QString AppleStoreAppUrl();
    static QString AndroidMarketAppUrl();
    // The stores' pages of an app.
    static QString AppleStorePage(const QString& storeId);
    static QString AndroidMarketPage(const QString& packageName);
};

class Main_Android : public ViewerApp
{
    Q_OBJECT
public:
    explicit Main_Android(QQuickItem* parent = nullptr);

protected:
    void InitializeAppParameters() override;
};

} // namespace Tavlo::App
