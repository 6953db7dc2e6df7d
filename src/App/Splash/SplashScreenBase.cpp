/*
 * Ties a splash screen to the stage it covers. initialize() stores the settings, connects to the
 * stage's size and runs followStage() at once, which copies the size and calls the subclass's
 * onStageResize(). From there the subclass fetches its image and hands it to setSplashImage().
 * CloseSplashScreen() ends the cycle and schedules the deletion.
 */
#include "SplashScreenBase.h"

#include "Core/Platform/Services.h"
#include "SplashImageItem.h"

namespace Tavlo::App {

SplashScreenBase::SplashScreenBase(QQuickItem* parent) : QQuickItem(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
}

QQuickItem* SplashScreenBase::splashImage() const
{
    return _SplashImage;
}

void SplashScreenBase::initialize(const std::optional<SplashInfo>& info, QQuickItem* stage)
{
    _Info = info;
    if (!_Info || !stage) return;
    _Stage = stage;
    connect(stage, &QQuickItem::widthChanged, this, &SplashScreenBase::followStage);
    connect(stage, &QQuickItem::heightChanged, this, &SplashScreenBase::followStage);
    followStage();
}

QImage SplashScreenBase::getImageClass(int, const QString&) const
{
    return _Info ? _Info->splashImage : QImage();
}

void SplashScreenBase::followStage()
{
    if (!_Stage) return;
    // Both sides are stored before the hook runs, because currentImageClass() derives the aspect
    // ratio from them.
    stageWidth = _Stage->width();
    stageHeight = _Stage->height();
    setSize(_Stage->size());
    onStageResize();
}

QImage SplashScreenBase::currentImageClass() const
{
    // A provider in the build settings takes precedence over the device's own density class.
    const int dpi = _Info && _Info->runtimeDPIProvider
                        ? _Info->runtimeDPIProvider()
                        : Core::Platform::Services::Instance().DeviceInfo().DensityClass();
    // A square stage counts as landscape.
    return getImageClass(dpi,
                         stageWidth < stageHeight ? QStringLiteral("portrait") : QStringLiteral("landscape"));
}

void SplashScreenBase::setSplashImage(const QImage& image)
{
    delete _SplashImage;
    _SplashImage = new SplashImageItem(image, this);
    _SplashImageWidth = image.width();
    _SplashImageHeight = image.height();
}

void SplashScreenBase::CloseSplashScreen()
{
    // Disconnecting first keeps later stage resizes from reaching a closing splash.
    if (_Stage) _Stage->disconnect(this);
    _Stage = nullptr;
    emit completed();
    clearInstance();
    setVisible(false);
    // Deletion waits for the event loop, so the caller and slots of completed() can still use the
    // object.
    deleteLater();
}

} // namespace Tavlo::App
