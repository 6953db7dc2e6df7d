#pragma once
// The Android build: the client's application id, store pages and start-up assets.
#include "ViewerApp.h"

namespace Tavlo::App {

// The client's store pages are build settings; TAVLO_APPLE_STORE_URL and TAVLO_ANDROID_MARKET_URL
// replace them for a deployment.
class BuildSettings
{
public:
    static constexpr double AppId = 245;
    static QString AppleStoreAppUrl();
    static QString AndroidMarketAppUrl();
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
