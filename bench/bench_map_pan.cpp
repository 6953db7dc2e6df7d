// bench-libs: TavloViewer
// Panning the map: frames drawn per second while the map moves across tiles it already holds,
// against a plain QML Flickable of Images showing the same tile pictures, moved the same way. Both
// offscreen at 480 x 800 (software renderer), one frame drawn per step of 2 pixels, a fixed number
// of frames per run, medians of alternating runs. Prints one ratio line.
#include "bench_viewer_support.h"

#include "BL/GPS/MapSettings.h"
#include "Core/SkinnableComponent.h"
#include "Viewer/Controls/Map/MapView.h"
#include "Viewer/Controls/Map/WebMercator.h"
#include "Viewer/ViewerLibrary.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {
constexpr int kZoom = 14;
constexpr int kColumns = 12, kRows = 8;
constexpr int kX0 = 8700, kY0 = 5800; // tile numbers of the grid's corner
constexpr int kFrames = 600;
constexpr int kStep = 2; // 1200 pixels over a run
constexpr int kRuns = 7;
const QSize kSize(480, 800);

// Tiles with something to draw: a gradient, a grid of streets and a lake.
void WriteTiles(const QString& dir)
{
    for (int x = kX0; x < kX0 + kColumns; ++x)
        for (int y = kY0; y < kY0 + kRows; ++y) {
            QImage tile(256, 256, QImage::Format_RGB32);
            QPainter p(&tile);
            QLinearGradient g(0, 0, 256, 256);
            g.setColorAt(0, QColor::fromHsv((x * 37 + y * 11) % 360, 40, 235));
            g.setColorAt(1, QColor::fromHsv((x * 37 + y * 11 + 40) % 360, 60, 210));
            p.fillRect(tile.rect(), g);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 5));
            for (int i = 0; i < 4; ++i) {
                p.drawLine(0, 30 + i * 64, 256, 50 + i * 60);
                p.drawLine(20 + i * 70, 0, 40 + i * 60, 256);
            }
            p.setBrush(QColor(169, 203, 232));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(128 + (x % 3) * 20, 128 - (y % 2) * 30), 40, 26);
            p.end();
            QDir().mkpath(QStringLiteral("%1/%2/%3").arg(dir).arg(kZoom).arg(x));
            tile.save(QStringLiteral("%1/%2/%3/%4.png").arg(dir).arg(kZoom).arg(x).arg(y));
        }
}

QString Baseline(const QString& dir)
{
    return QStringLiteral(R"(
import QtQuick
Flickable {
    width: 480; height: 800
    contentWidth: grid.width; contentHeight: grid.height
    interactive: false
    Grid {
        id: grid
        columns: %1
        Repeater {
            model: %1 * %2
            Image {
                width: 256; height: 256
                source: "file://%3/%4/" + (%5 + index %% %1) + "/" + (%6 + Math.floor(index / %1)) + ".png"
            }
        }
    }
}
)")
        .arg(kColumns)
        .arg(kRows)
        .arg(dir)
        .arg(kZoom)
        .arg(kX0)
        .arg(kY0)
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

struct Scene
{
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    QQuickItem* item = nullptr;
    std::function<void(int)> moveTo; // pixels from the start

    // Each frame is drawn at once (grabWindow renders the scene), so the figure is the cost of
    // drawing, not of waiting for the render loop's next turn.
    double FramesPerSecond()
    {
        moveTo(0);
        window->grabWindow();
        QElapsedTimer timer;
        timer.start();
        for (int f = 1; f <= kFrames; ++f) {
            moveTo(f * kStep);
            QCoreApplication::processEvents();
            if (window->grabWindow().isNull()) return 0;
        }
        return kFrames * 1000.0 / std::max<qint64>(1, timer.elapsed());
    }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    WriteTiles(dir.path());
    Tavlo::BL::MapSettings::Set(QStringLiteral("file://%1/{z}/{x}/{y}.png").arg(dir.path()), {}, {});

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Tavlo::Viewer::InitializeViewerLibrary();

    // The map, centred so that its view starts on the grid's second column and row.
    Scene map;
    map.window->resize(kSize);
    auto* view = new Tavlo::Viewer::MapView(map.window->contentItem());
    view->setSize(kSize);
    view->SetZoomLevel(kZoom);
    const double n = 1 << kZoom;
    const auto centreAt = [&](double px) {
        const double wx = (kX0 + 1 + (px + kSize.width() / 2.0) / 256.0) / n;
        const double wy = (kY0 + 1 + kSize.height() / 2.0 / 256) / n;
        const QPointF geo = Tavlo::Viewer::WebMercator::FromWorld({wx, wy});
        view->CenterAt(geo.y(), geo.x());
    };
    map.moveTo = centreAt;
    map.window->show();
    // Every tile is fetched once and kept: the runs pan across tiles the map holds.
    for (int px = 0; px <= kFrames * kStep; px += 128) {
        centreAt(px);
        if (!Bench::WaitUntil([&] { QCoreApplication::processEvents(); return !view->IsLoading(); })) return 1;
    }

    Scene flick;
    flick.window->resize(kSize);
    QQmlComponent component(&engine);
    component.setData(Baseline(dir.path()).toUtf8(), QUrl());
    flick.item = qobject_cast<QQuickItem*>(component.create());
    if (!flick.item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    flick.item->setParentItem(flick.window->contentItem());
    flick.moveTo = [&](int px) {
        flick.item->setProperty("contentX", 256 + px);
        flick.item->setProperty("contentY", 256);
    };
    flick.window->show();
    Bench::WaitForFrame(flick.window.get());

    QList<double> mapFps, flickFps;
    for (int run = 0; run < kRuns; ++run) {
        flickFps << flick.FramesPerSecond();
        mapFps << map.FramesPerSecond();
    }
    const double m = Bench::Median(mapFps), b = Bench::Median(flickFps);
    std::fprintf(stderr, "map %.1f fps, flickable %.1f fps\n", m, b);
    Bench::PrintRatio("map-pan-fps", b > 0 ? m / b : 0, ">=", 0.9);
    return 0;
}
