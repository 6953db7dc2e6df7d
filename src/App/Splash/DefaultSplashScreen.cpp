/*
 * Shows one start-up image, scaled by the chosen mode and centred on the stage. Each stage resize
 * asks for the current image, replaces the picture item only if the image changed, and then
 * recomputes its size and position.
 */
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
    // A newer splash may have taken over the pointer, so only its current holder clears it.
    if (_Instance == this) _Instance = nullptr;
}

void DefaultSplashScreen::onStageResize()
{
    const QImage image = currentImageClass();
    // Equal cache keys mean the same image data, so an ordinary resize keeps the existing item and
    // its scaled picture.
    if (!image.isNull() && image.cacheKey() != _SplashImageClass.cacheKey()) {
        // The build's mode is applied with the first image only; a scaleMode set later survives
        // image changes.
        if (!_HadImage && _Info && !_Info->splashScaleMode.isEmpty()) scaleMode = _Info->splashScaleMode;
        _HadImage = true;
        _SplashImageClass = image;
        setSplashImage(image);
    }
    if (!_SplashImage) return;

    const double rootScale = _Stage->scale() > 0 ? _Stage->scale() : 1;
    const double w = stageWidth / rootScale, h = stageHeight / rootScale;
    const QSizeF size = ImageSize(scaleMode, {w, h}, QSizeF(_SplashImageWidth, _SplashImageHeight));
    _SplashImage->setSize(size);
    _SplashImage->setPosition({(w - size.width()) / 2, (h - size.height()) / 2});
}

// A 320 x 480 image on a 640 x 800 stage becomes 640 x 960 with zoom, about 533 x 800 with
// letterbox and 640 x 800 with stretch. The image's sides are divisors in these modes, so they
// must not be zero.
QSizeF DefaultSplashScreen::ImageSize(const QString& mode, QSizeF stage, QSizeF image)
{
    const double w = stage.width(), h = stage.height();
    const double iw = image.width(), ih = image.height();
    double sx = 1, sy = 1;
    if (mode == u"zoom")
        sx = sy = std::max(w / iw, h / ih);
    else if (mode == u"letterbox")
        sx = sy = std::min(w / iw, h / ih);
    else if (mode == u"stretch") {
        sx = w / iw;
        sy = h / ih;
    }
    return {iw * sx, ih * sy};
}

} // namespace Tavlo::App
