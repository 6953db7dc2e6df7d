#pragma once
// Shared by the benchmarks that run the real app: the demo client served by a local tavlo-service
// and the viewer started against it, offscreen, up to its start content.
#include "bench_app_support.h"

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
};

} // namespace Bench
