#include "DefaultSplashScreen.h"

#include "Core/Platform/Services.h"
#include "SplashImageItem.h"

#include <algorithm>

namespace Tavlo::App {

DefaultSplashScreen::DefaultSplashScreen(QQuickItem* parent) : QQuickItem(parent)
{
    _Instance = this;
    setObjectName(QStringLiteral("splashScreen"));
}

DefaultSplashScreen::~DefaultSplashScreen()
{
    if (_Instance == this) _Instance = nullptr;
}

QQuickItem* DefaultSplashScreen::splashImage() const
{
    return _SplashImage;
}

void DefaultSplashScreen::initialize(const std::optional<SplashInfo>& info, QQuickItem* stage)
{
    _Info = info;
    if (!_Info || !stage) return;
    _Stage = stage;
    connect(stage, &QQuickItem::widthChanged, this, &DefaultSplashScreen::onStageResize);
    connect(stage, &QQuickItem::heightChanged, this, &DefaultSplashScreen::onStageResize);
    onStageResize();
}

QImage DefaultSplashScreen::getImageClass(int, const QString&) const
{
    return _Info ? _Info->splashImage : QImage();
}

void DefaultSplashScreen::onStageResize()
{
    if (!_Stage) return;
    stageWidth = _Stage->width();
    stageHeight = _Stage->height();
    setSize(_Stage->size());

    const int dpi = _Info && _Info->runtimeDPIProvider
                        ? _Info->runtimeDPIProvider()
                        : Core::Platform::Services::Instance().DeviceInfo().DensityClass();
    const QString aspect =
        stageWidth < stageHeight ? QStringLiteral("portrait") : QStringLiteral("landscape");
    const QImage image = getImageClass(dpi, aspect);
    if (!image.isNull() && image.cacheKey() != _SplashImageClass.cacheKey()) {
        if (!_HadImage && _Info && !_Info->splashScaleMode.isEmpty()) scaleMode = _Info->splashScaleMode;
        _HadImage = true;
        delete _SplashImage;
        _SplashImageClass = image;
        _SplashImage = new SplashImageItem(image, this);
        _SplashImageWidth = image.width();
        _SplashImageHeight = image.height();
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

void DefaultSplashScreen::CloseSplashScreen()
{
    if (_Stage) _Stage->disconnect(this);
    _Stage = nullptr;
    emit completed();
    if (_Instance == this) _Instance = nullptr;
    setVisible(false);
    deleteLater();
}

} // namespace Tavlo::App
