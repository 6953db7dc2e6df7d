#pragma once
// The build's start-up images (made at build time, embedded as resources).
#include <QImage>
#include <QUrl>
#include <functional>

namespace Tavlo::App {

class StartupImage
{
public:
    // Starts reading the low image beside this thread; Low() then waits only for what is left.
    // `splashPixels` (from the image's size) is the size in device pixels the splash screen will
    // show it at: it is scaled to that size there as well and offered to the splash's picture.
    static void PrefetchLow(std::function<QSize(QSize)> splashPixels = {});
    static QImage Low();  // 320 x 480
    static QImage High(); // 640 x 960
    static QUrl LowUrl();
    static QUrl HighUrl();
};

} // namespace Tavlo::App
