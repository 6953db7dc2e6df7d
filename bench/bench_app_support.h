#pragma once
// Shared by the benchmarks that run the viewer in their own process: the app started against a
// service and waited for until its start content is in.
#include "bench_viewer_support.h"

#include "App/Harness/ViewerRunOptions.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"

#include <memory>

namespace Bench {

// The viewer against that WSDL, started; nullptr (with a message naming the benchmark) when it
// could not be made or did not start.
inline std::unique_ptr<Tavlo::App::ViewerRunner> StartViewer(const QString& wsdl, const char* benchmark)
{
    using namespace Tavlo::App;
    QString error, help;
    auto options = ViewerRunOptions::Parse({QStringLiteral("tavlo-viewer"), QStringLiteral("--wsdl"), wsdl},
                                           &error, &help);
    auto runner = std::make_unique<ViewerRunner>(*options);
    if (!runner->Start(&error)) {
        std::fprintf(stderr, "%s: %s\n", benchmark, qPrintable(error));
        return nullptr;
    }
    bool started = false;
    QObject::connect(runner->App(), &ViewerAppBase::startupCompleted, [&] { started = true; });
    if (!WaitUntil([&] { return started; })) {
        std::fprintf(stderr, "%s: the app did not start\n", benchmark);
        return nullptr;
    }
    return runner;
}

// Until the app has nothing left to draw or load (or the limit passes).
inline void Settle(Tavlo::App::ViewerRunner& runner, int limitMs = 5000)
{
    bool done = false;
    runner.WhenSettled(limitMs, [&] { done = true; });
    WaitUntil([&] { return done; });
}

} // namespace Bench
