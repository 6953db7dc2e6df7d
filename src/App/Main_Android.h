#pragma once
// The Android build: the client's application id, store pages and start-up assets.
#include "ViewerApp.h"

namespace Tavlo::App {

// The client's store pages are built from its package name and store id (build settings, which
// TAVLO_ANDROID_PACKAGE and TAVLO_APPLE_STORE_ID replace) in the stores' standard address forms;
// TAVLO_APPLE_STORE_URL and TAVLO_ANDROID_MARKET_URL replace a whole address for a deployment.
class BuildSettings
{
public:
    static constexpr double AppId = 245;
    static inline const QString AndroidPackageName = QStringLiteral("com.tavlo.client245");
    static inline const QString AppleStoreId = QStringLiteral("1245000245");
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
