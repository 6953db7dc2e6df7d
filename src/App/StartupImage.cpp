#include "StartupImage.h"

namespace Tavlo::App {

// Loaded once: the same asset keeps its identity, so a splash screen sees it as unchanged.
QImage StartupImage::Low()
{
    static const QImage image(QStringLiteral(":/tavlo/app/startup.png"));
    return image;
}

QImage StartupImage::High()
{
    static const QImage image(QStringLiteral(":/tavlo/app/startup-high.png"));
    return image;
}

QUrl StartupImage::LowUrl()
{
    return QUrl(QStringLiteral("qrc:/tavlo/app/startup.png"));
}
QUrl StartupImage::HighUrl()
{
    return QUrl(QStringLiteral("qrc:/tavlo/app/startup-high.png"));
}

} // namespace Tavlo::App
