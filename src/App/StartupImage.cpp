#include "StartupImage.h"

#include <QImageReader>
#include <future>

namespace Tavlo::App {

namespace {
// The assets are PNG files of our own: read with the built-in reader. Left to guess, the reader
// would first load every image format plug-in (and the libraries behind them) to ask each one,
// which costs the start-up several milliseconds before the splash can be drawn.
QImage ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

std::shared_future<QImage>& LowRead()
{
    static std::shared_future<QImage> read =
        std::async(std::launch::async, [] { return ReadPng(QStringLiteral(":/tavlo/app/startup.png")); })
            .share();
    return read;
}
} // namespace

void StartupImage::PrefetchLow()
{
    LowRead();
}

// Loaded once: the same asset keeps its identity, so a splash screen sees it as unchanged.
QImage StartupImage::Low()
{
    static const QImage image = LowRead().get();
    return image;
}

QImage StartupImage::High()
{
    static const QImage image = ReadPng(QStringLiteral(":/tavlo/app/startup-high.png"));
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
