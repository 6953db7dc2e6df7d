// bench-libs: TavloViewer
// The gallery's strip flung across 20 pictures: frames drawn per second over a fixed budget of
// frames, offscreen, against a plain QML ListView of 20 Images doing the same fling. Both read the
// same 20 JPEG files, draw them smoothed and move by the same distance every frame. Medians of alternating
// runs. Prints one ratio line.
#include "bench_viewer_support.h"

#include "Core/Platform/IBitmapLoader.h"
#include "Core/Platform/Services.h"
#include "Core/SkinnableComponent.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Controls/Gallery/GalleryControl.h"
#include "Viewer/ViewerLibrary.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

namespace {
constexpr int kPictures = 20;
constexpr int kFrames = 600;
constexpr int kRuns = 9;
// Pictures by reference at an image service, so they are drawn smoothed, as a QML Image draws.
const QString ImageService = QStringLiteral("http://bench.test/Image.ashx");

// Answers the gallery's addresses from the files, decoded on the event thread like a local Image.
class FileBitmapLoader : public Tavlo::Core::Platform::IBitmapLoader
{
public:
    QString dir;
    Tavlo::Core::Platform::BitmapRequest* Load(const QUrl& url, QObject* parent) override
    {
        auto* r = new Tavlo::Core::Platform::BitmapRequest(parent);
        r->url = url;
        const QString path = dir + u'/' + QUrlQuery(url).queryItemValue(QStringLiteral("id")) + ".jpg";
        QTimer::singleShot(0, r, [r, path] {
            QImage image(path);
            if (image.isNull())
                emit r->failed(QStringLiteral("cannot read ") + path);
            else
                emit r->completed(image);
        });
        return r;
    }
};

void WritePictures(const QString& dir)
{
    for (int i = 0; i < kPictures; ++i) {
        QImage image(1024, 683, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 1024, 683);
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 220));
        g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
        p.fillRect(image.rect(), g);
        for (int k = 0; k < 40; ++k)
            p.fillRect((k * 97 + i * 13) % 1000, (k * 61) % 660, 24, 24,
                       QColor::fromHsv((k * 19) % 360, 90, 250));
        p.end();
        image.save(QStringLiteral("%1/%2.jpg").arg(dir).arg(i + 1), "JPEG", 85);
    }
}

// Frames per second while `strip` is moved from its start to its end over kFrames frames.
double Fling(QQuickWindow* window, QQuickItem* strip)
{
    const double width = window->width();
    const double distance = width * (kPictures - 1);
    strip->setProperty("contentX", 0.0);
    Bench::WaitForFrame(window);
    QElapsedTimer timer;
    timer.start();
    for (int f = 1; f <= kFrames; ++f) {
        strip->setProperty("contentX", distance * f / kFrames);
        if (!Bench::WaitForFrame(window)) return 0;
    }
    return kFrames / (double(timer.nsecsElapsed()) / 1e9);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    WritePictures(dir.path());
    auto loader = std::make_shared<FileBitmapLoader>();
    loader->dir = dir.path();
    Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(loader);

    Tavlo::Util::GlobalSettings::DevelopmentImageServiceURL = ImageService;
    Tavlo::Viewer::InitializeViewerLibrary();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Tavlo::Core::SkinnableComponent::SetDefaultEngine(&engine);

    QQuickWindow window;
    window.resize(480, 800);
    window.show();

    QString xml = QStringLiteral("<Gallery>");
    for (int i = 0; i < kPictures; ++i)
        xml += QStringLiteral("<Image id=\"%1\"/>").arg(i + 1);
    xml += QStringLiteral("</Gallery>");
    auto* gallery = new Tavlo::Viewer::GalleryControl;
    gallery->InitializeContentControl(Tavlo::Util::XmlElement::Parse(xml.toUtf8()), nullptr);
    gallery->setSize({480, 800});
    gallery->setParentItem(window.contentItem());
    QQuickItem* strip = nullptr;
    Bench::WaitUntil([&] { return (strip = gallery->skinPart(QStringLiteral("scroller"))) != nullptr; });

    QQmlComponent baselineComponent(&engine);
    baselineComponent.setData(QStringLiteral(R"(
import QtQuick
ListView {
    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    model: %1
    delegate: Image {
        width: ListView.view.width
        height: ListView.view.height
        fillMode: Image.PreserveAspectFit
        source: "file://%2/" + (index + 1) + ".jpg"
    }
})")
                                  .arg(kPictures)
                                  .arg(dir.path())
                                  .toUtf8(),
                              QUrl());
    auto* baseline = qobject_cast<QQuickItem*>(baselineComponent.create());
    if (!strip || !baseline) {
        std::fprintf(stderr, "bench_gallery_swipe: %s\n", qPrintable(baselineComponent.errorString()));
        return 1;
    }
    baseline->setSize({480, 800});
    baseline->setParentItem(window.contentItem());

    QList<double> ours, plain;
    for (int run = 0; run <= kRuns; ++run) {
        gallery->setVisible(true);
        baseline->setVisible(false);
        const double a = Fling(&window, strip);
        gallery->setVisible(false);
        baseline->setVisible(true);
        const double b = Fling(&window, baseline);
        if (a <= 0 || b <= 0) {
            std::fprintf(stderr, "bench_gallery_swipe: a frame did not come\n");
            return 1;
        }
        if (run == 0) continue; // both have now read every picture once
        ours << a;
        plain << b;
    }
    const double a = Bench::Median(ours), b = Bench::Median(plain);
    std::fprintf(
        stderr,
        "gallery-swipe-fps: gallery %.0f fps, ListView of Images %.0f fps (%d frames, medians of %d)\n", a, b,
        kFrames, kRuns);
    Bench::PrintRatio("gallery-swipe-fps", a / b, ">=", 0.9);
    delete gallery;
    delete baseline;
    return 0;
}
