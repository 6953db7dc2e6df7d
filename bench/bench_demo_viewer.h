#pragma once
// Shared by the benchmarks that run the real app: the demo client served by a local tavlo-service
// and the viewer started against it, offscreen, up to its start content.
#include "bench_viewer_support.h"

#include "App/ViewerAppBase.h"
#include "App/ViewerRunOptions.h"
#include "App/ViewerRunner.h"

#include <memory>

namespace Bench {

struct DemoViewer
{
    QTemporaryDir dir;
    QProcess service;
    std::unique_ptr<Tavlo::App::ViewerRunner> runner;

    // False, with the reason on stderr under the benchmark's name, when the app did not start.
    bool Start(const char* name)
    {
        const QString wsdl = StartDemoService(service, dir);
        if (wsdl.isEmpty()) {
            std::fprintf(stderr, "%s: cannot start tavlo-service with the demo\n", name);
            return false;
        }
        QString error, help;
        auto options = Tavlo::App::ViewerRunOptions::Parse(
            {QStringLiteral("tavlo-viewer"), QStringLiteral("--wsdl"), wsdl}, &error, &help);
        runner = std::make_unique<Tavlo::App::ViewerRunner>(*options);
        if (!runner->Start(&error)) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
            return false;
        }
        bool started = false;
        QObject::connect(runner->App(), &Tavlo::App::ViewerAppBase::startupCompleted,
                         [&] { started = true; });
        if (!WaitUntil([&] { return started; })) {
            std::fprintf(stderr, "%s: the app did not start\n", name);
            return false;
        }
        return true;
    }
    ~DemoViewer() { StopService(service); }
};

} // namespace Bench
