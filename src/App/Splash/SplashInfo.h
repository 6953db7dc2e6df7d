#pragma once
// The build settings a splash screen gets from the runtime.
#include <QImage>
#include <QString>
#include <functional>

namespace Tavlo::App {

struct SplashInfo
{
    QImage splashImage;                      // the build's splash image; null when it has none
    QString splashScaleMode;                 // "zoom", "letterbox", "stretch", "none"; empty: not set
    std::function<int()> runtimeDPIProvider; // the screen's density class; empty: not named
};

} // namespace Tavlo::App
