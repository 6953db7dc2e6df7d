#include "StartupImage.h"

#include "Splash/SplashImageItem.h"

#include <QImageReader>
#include <future>
#include <memory>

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

struct LowPrefetch
{
    std::shared_future<QImage> read;
    std::future<void> work; // kept, so the program's end waits for it
};

const LowPrefetch& LowRead(std::function<QSize(QSize)> splashPixels = {})
{
    static const LowPrefetch prefetch = [&splashPixels] {
        auto read = std::make_shared<std::promise<QImage>>();
        LowPrefetch started{read->get_future().share(), {}};
        started.work = std::async(std::launch::async, [read, splashPixels = std::move(splashPixels)] {
            const QImage image = ReadPng(QStringLiteral(":/tavlo/app/startup.png"));
            const QSize pixels = splashPixels && !image.isNull() ? splashPixels(image.size()) : QSize();
            if (pixels.isEmpty()) {
                read->set_value(image);
                return;
            }
            // Offered before the image is handed out, so the splash finds the offer once it has it.
            std::promise<QImage> scaled;
            SplashImageItem::OfferScaled(image, pixels, scaled.get_future().share());
            read->set_value(image);
            scaled.set_value(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        });
        return started;
    }();
    return prefetch;
}
} // namespace

void StartupImage::PrefetchLow(std::function<QSize(QSize)> splashPixels)
{
    LowRead(std::move(splashPixels));
}

// Loaded once: the same asset keeps its identity, so a splash screen sees it as unchanged.
QImage StartupImage::Low()
{
    static const QImage image = LowRead().read.get();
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
