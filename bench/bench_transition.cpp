// bench-libs: TavloHarness
// A screen change: frames drawn per second while a screen slides in (a screen of the demo taken
// from the view cache, so no building comes into it), against frames per second redrawing the
// same screen standing still, in the real app offscreen (software renderer, 480x800 at 1.2).
// Both sides draw frames back to back: the animation clock moves by one 60 Hz frame per frame
// drawn, so every frame of the slide shows the screens moved, and the still screen is shifted by
// one unit and back, so every frame of it draws the whole screen too. Medians of alternating runs.
// Prints one ratio line.
#include "bench_demo_viewer.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QAbstractAnimation>
#include <QGuiApplication>

namespace {
constexpr int kRuns = 9;
constexpr int kStillFrames = 60;
constexpr double kMenu = 1;
constexpr double kScreen = 20; // a menu of text menu buttons with icons
constexpr qint64 kFrameMs = 16;

// The animation clock, moved on by hand.
class StepDriver : public QAnimationDriver
{
public:
    void Step()
    {
        _Elapsed += kFrameMs;
        advance();
    }
    qint64 elapsed() const override { return _Elapsed; }

private:
    qint64 _Elapsed = 0;
};
} // namespace

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
    ViewerRunner::PrepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Frames as soon as asked, on both sides alike.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qunsetenv("TAVLO_REDUCE_MOTION");
    QGuiApplication app(argc, argv);
    Bench::DemoViewer demo;
    if (!demo.Start("bench_transition")) return 1;
    ViewerRunner& runner = *demo.runner;
    Tavlo::Viewer::ViewContainer* viewer = runner.App()->Viewer();
    QQuickWindow* window = runner.Window();
    auto settle = [&] { Bench::Settle(runner); };
    auto shows = [&](double id) {
        return [viewer, id] { return viewer->CurrentView() && viewer->CurrentView()->ContentId() == id; };
    };
    auto open = [&](double id) {
        viewer->ContentSelected(id);
        const bool shown = Bench::WaitUntil(shows(id)) &&
                           Bench::WaitUntil([&] { return !runner.App()->CurrentLoadingBox(); });
        settle();
        return shown;
    };
    // Frames per second from the first frame of the sliding screen to the end of the slide.
    auto sliding = [&]() -> double {
        StepDriver clock;
        clock.install();
        viewer->ContentSelected(kScreen);
        if (!viewer->IsTransitionRunning()) return -1;
        if (!Bench::WaitForFrame(window)) return -1; // its first frame
        QElapsedTimer timer;
        timer.start();
        int drawn = 0;
        while (viewer->IsTransitionRunning() && drawn < 1000) {
            clock.Step();
            if (!Bench::WaitForFrame(window)) return -1;
            ++drawn;
        }
        const double fps = drawn / (double(timer.nsecsElapsed()) / 1e9);
        clock.uninstall();
        settle();
        return viewer->IsTransitionRunning() ? -1 : fps;
    };
    // Frames per second drawing the same screen again and again, standing still.
    auto still = [&]() -> double {
        Tavlo::Viewer::ContentView* view = viewer->CurrentView();
        Bench::WaitForFrame(window);
        QElapsedTimer timer;
        timer.start();
        for (int f = 1; f <= kStillFrames; ++f) {
            view->setX(f % 2 ? 1 : 0);
            if (!Bench::WaitForFrame(window)) return -1;
        }
        const double fps = kStillFrames / (double(timer.nsecsElapsed()) / 1e9);
        view->setX(0);
        return fps;
    };

    // Both screens seen once: they are cached and their pictures are in.
    if (!open(kScreen) || !open(kMenu)) {
        std::fprintf(stderr, "bench_transition: the demo's screens did not come\n");
        return 1;
    }
    QList<double> slides, stills;
    for (int run = 0; run <= kRuns; ++run) {
        const double s = sliding(); // the menu's child slides in
        const double t = still();   // the same screen, standing still
        if (s < 0 || t < 0 || !open(kMenu)) {
            std::fprintf(stderr, "bench_transition: a screen change did not run\n");
            return 1;
        }
        if (run == 0) continue; // warm-up
        slides << s;
        stills << t;
    }
    Bench::StopService(demo.service);
    const double s = Bench::Median(slides), t = Bench::Median(stills);
    std::fprintf(stderr, "transition-fps: sliding in %.1f fps, standing still %.1f fps (medians of %d)\n", s,
                 t, kRuns);
    Bench::PrintRatio("transition-fps", s / t, ">=", 0.9);
    return 0;
}
