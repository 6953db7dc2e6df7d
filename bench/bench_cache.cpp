// bench-libs: TavloHarness
// The view cache: a cached screen shown again, against the same screen requested from the local
// service and built anew, each from the selection to its first frame, in the real app offscreen
// against the demo client. Medians of alternating runs. Prints one ratio line.
#include "bench_demo_viewer.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>

namespace {
constexpr int kRuns = 9;
constexpr double kMenu = 1;
constexpr double kScreen = 20; // a menu of text menu buttons with icons
} // namespace

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
    ViewerRunner::PrepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames as soon as asked: the platform's idle wait before a frame (5 ms) would otherwise be
    // most of a cache hit, on both sides alike.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    Bench::DemoViewer demo;
    if (!demo.Start("bench_cache")) return 1;
    ViewerRunner& runner = *demo.runner;
    Tavlo::Viewer::ViewContainer* viewer = runner.App()->Viewer();
    QQuickWindow* window = runner.Window();
    auto shows = [&](double id) {
        return [viewer, id] { return viewer->CurrentView() && viewer->CurrentView()->ContentId() == id; };
    };
    // Selection to first frame of the screen with that id; negative when it did not come.
    auto select = [&](double id) {
        QElapsedTimer timer;
        timer.start();
        viewer->ContentSelected(id);
        if (!Bench::WaitUntil(shows(id)) ||
            !Bench::WaitUntil([&] { return !runner.App()->CurrentLoadingBox(); }))
            return -1.0;
        Bench::WaitForFrame(window);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    auto settle = [&] {
        bool done = false;
        runner.WhenSettled(5000, [&] { done = true; });
        Bench::WaitUntil([&] { return done; });
    };

    // Both screens seen once, so the cache holds them and pictures are in the disk cache.
    select(kScreen);
    settle();
    select(kMenu);
    settle();
    QList<double> hits, misses, frames;
    for (int i = 0; i < kRuns; ++i) {
        hits << select(kScreen); // from the cache
        settle();
        select(kMenu);
        viewer->ClearViewStack();
        misses << select(kScreen); // requested and built again; cached again on the way
        settle();
        select(kMenu);
        settle();
        QElapsedTimer frame; // a frame of the menu with nothing changed: the floor of both
        frame.start();
        Bench::WaitForFrame(window);
        frames << double(frame.nsecsElapsed()) / 1e6;
    }
    Bench::StopService(demo.service);
    if (std::any_of(hits.begin(), hits.end(), [](double v) { return v < 0; }) ||
        std::any_of(misses.begin(), misses.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "bench_cache: a screen did not come\n");
        return 1;
    }
    const double h = Bench::Median(hits), m = Bench::Median(misses);
    std::fprintf(stderr,
                 "cache-hit-vs-miss: cached %.1f ms, requested and built %.1f ms, an unchanged frame %.1f ms "
                 "(medians of %d)\n",
                 h, m, Bench::Median(frames), kRuns);
    Bench::PrintRatio("cache-hit-vs-miss", h / m, "<=", 0.15);
    return 0;
}
