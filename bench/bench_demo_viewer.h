#pragma once
// Shared by the benchmarks that run the real app: the demo client served by a local tavlo-service
// and the viewer started against it, offscreen, up to its start content.
#include "bench_app_support.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <malloc.h>

namespace Bench {

struct DemoViewer
{
    QTemporaryDir dir;
    QProcess service;
    std::unique_ptr<Tavlo::App::ViewerRunner> runner;

    // False, with the reason on stderr under the benchmark's name, when the app did not start.
    bool Start(const char* name)
    {
        const QString wsdl = StartDemoService(service, dir, name);
        if (wsdl.isEmpty()) return false;
        runner = StartViewer(wsdl, name);
        return runner != nullptr;
    }
    ~DemoViewer() { StopService(service); }

    // Before the application object: the viewer's environment, offscreen.
    static void PrepareProcess()
    {
        Tavlo::App::ViewerRunner::PrepareEnvironment();
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Tavlo::Viewer::ViewContainer* Viewer() const { return runner->App()->Viewer(); }
};

// Until the app has settled, drawn a frame, deleted what it let go of and drawn again.
inline void SettleAndCollect(Tavlo::App::ViewerRunner& runner)
{
    bool done = false;
    runner.WhenSettled(10000, [&] { done = true; });
    WaitUntil([&] { return done; });
    WaitForFrame(runner.Window());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WaitForFrame(runner.Window());
}

// Settled, with free heap pages handed back to the system (malloc_trim): what the app still holds.
inline double SettledResidentMegabytes(Tavlo::App::ViewerRunner& runner)
{
    SettleAndCollect(runner);
    malloc_trim(0);
    return ResidentMegabytes();
}

// Whether the viewer shows the screen of that content id.
inline std::function<bool()> Shows(Tavlo::Viewer::ViewContainer* viewer, double id)
{
    return [viewer, id] { return viewer->CurrentView() && viewer->CurrentView()->ContentId() == id; };
}

} // namespace Bench
