#pragma once
// The build's start-up images (made at build time, embedded as resources).
#include <QImage>
#include <QUrl>

namespace Tavlo::App {

class StartupImage
{
public:
    // Starts reading the low image beside this thread; Low() then waits only for what is left.
    static void PrefetchLow();
    static QImage Low();  // 320 x 480
    static QImage High(); // 640 x 960
    static QUrl LowUrl();
    static QUrl HighUrl();
};

} // namespace Tavlo::App
