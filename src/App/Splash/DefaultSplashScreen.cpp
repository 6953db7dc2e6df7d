#include "DefaultSplashScreen.h"

#include "SplashImageItem.h"

#include <algorithm>

namespace Tavlo::App {

DefaultSplashScreen::DefaultSplashScreen(QQuickItem* parent) : SplashScreenBase(parent)
{
    _Instance = this;
}

DefaultSplashScreen::~DefaultSplashScreen()
{
    clearInstance();
}

void DefaultSplashScreen::clearInstance()
{
    if (_Instance == this) _Instance = nullptr;
}

void DefaultSplashScreen::onStageResize()
{
    const QImage image = currentImageClass();
    if (!image.isNull() && image.cacheKey() != _SplashImageClass.cacheKey()) {
        if (!_HadImage && _Info && !_Info->splashScaleMode.isEmpty()) scaleMode = _Info->splashScaleMode;
        _HadImage = true;
        _SplashImageClass = image;
        setSplashImage(image);
    }
    if (!_SplashImage) return;

    const double rootScale = _Stage->scale() > 0 ? _Stage->scale() : 1;
    const double w = stageWidth / rootScale, h = stageHeight / rootScale;
    const double iw = _SplashImageWidth, ih = _SplashImageHeight;
    double sx = 1, sy = 1;
    if (scaleMode == u"zoom")
        sx = sy = std::max(w / iw, h / ih);
    else if (scaleMode == u"letterbox")
        sx = sy = std::min(w / iw, h / ih);
    else if (scaleMode == u"stretch") {
        sx = w / iw;
        sy = h / ih;
    }
    _SplashImage->setSize({iw * sx, ih * sy});
    _SplashImage->setPosition({(w - iw * sx) / 2, (h - ih * sy) / 2});
}

} // namespace Tavlo::App
