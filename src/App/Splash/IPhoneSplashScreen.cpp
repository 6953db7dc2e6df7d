#include "IPhoneSplashScreen.h"

#include "Core/Platform/Services.h"
#include "SplashImageItem.h"

namespace Tavlo::App {

IPhoneSplashScreen::IPhoneSplashScreen(QQuickItem* parent) : QQuickItem(parent)
{
    _Instance = this;
    setObjectName(QStringLiteral("splashScreen"));
}

IPhoneSplashScreen::~IPhoneSplashScreen()
{
    if (_Instance == this) _Instance = nullptr;
}

QQuickItem* IPhoneSplashScreen::splashImage() const
{
    return _SplashImage;
}

void IPhoneSplashScreen::initialize(const std::optional<SplashInfo>& info, QQuickItem* stage)
{
    _Info = info;
    if (!_Info || !stage) return;
    _Stage = stage;
    connect(stage, &QQuickItem::widthChanged, this, &IPhoneSplashScreen::onStageResize);
    connect(stage, &QQuickItem::heightChanged, this, &IPhoneSplashScreen::onStageResize);
    onStageResize();
}

QImage IPhoneSplashScreen::getImageClass(int, const QString&) const
{
    return _Info ? _Info->splashImage : QImage();
}

void IPhoneSplashScreen::onStageResize()
{
    if (!_Stage) return;
    stageWidth = _Stage->width();
    stageHeight = _Stage->height();
    setSize(_Stage->size());
    if (!_IsCreated) {
        const int dpi = _Info && _Info->runtimeDPIProvider
                            ? _Info->runtimeDPIProvider()
                            : Core::Platform::Services::Instance().DeviceInfo().DensityClass();
        const QImage image = getImageClass(dpi, stageWidth < stageHeight ? QStringLiteral("portrait")
                                                                         : QStringLiteral("landscape"));
        _IsCreated = true;
        if (!image.isNull()) {
            _SplashImage = new SplashImageItem(image, this);
            _SplashImageWidth = image.width();
            _SplashImageHeight = image.height();
        }
        return;
    }
    if (_SplashImage) _SplashImage->setY(stageHeight - _SplashImageHeight);
}

void IPhoneSplashScreen::CloseSplashScreen()
{
    if (_Stage) _Stage->disconnect(this);
    _Stage = nullptr;
    emit completed();
    if (_Instance == this) _Instance = nullptr;
    setVisible(false);
    deleteLater();
}

} // namespace Tavlo::App
