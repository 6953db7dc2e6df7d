// bench-libs: TavloHarness Qt6::WebView
// The crawl: its time per screen of the demo (the tavlo-viewer --crawl program from start to exit,
// every picture written, divided by the screens it wrote) against building and drawing each of
// those screens once in the app (selected, requested from the same local service, built, first
// frame). Prints one ratio line.
#include "bench_app_support.h"

#include "App/WebViewSetup.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
    ViewerRunner::PrepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebView(); // the crawl opens the demo's web screens, as the viewer does
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess service;
    const QString wsdl = Bench::StartDemoService(service, dir, "bench_crawl");
    if (wsdl.isEmpty()) return 1;

    // The crawl, as an agency runs it.
    const QString out = dir.filePath(QStringLiteral("crawl"));
    QProcess crawl;
    crawl.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    crawl.start(Bench::ProgramPath(QStringLiteral("tavlo-viewer")),
                {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--crawl"), out,
                 // as ./dev run does: the day trips' list asks for the position, which this replays
                 // instead of waiting out the time limit of a device that has none
                 QStringLiteral("--nmea"), Bench::DemoDir() + QStringLiteral("/gps/walk.nmea")});
    if (!crawl.waitForFinished(600000) || crawl.exitCode() != 0) {
        std::fprintf(stderr, "bench_crawl: the crawl failed: %s\n", crawl.readAllStandardError().constData());
        return 1;
    }
    const double crawlMs = double(timer.nsecsElapsed()) / 1e6;
    QFile siteFile(QDir(out).filePath(QStringLiteral("site.json")));
    siteFile.open(QIODevice::ReadOnly);
    const QJsonArray screens =
        QJsonDocument::fromJson(siteFile.readAll()).object().value(u"screens").toArray();
    if (screens.isEmpty()) {
        std::fprintf(stderr, "bench_crawl: the crawl wrote no screen\n");
        return 1;
    }
    QList<double> ids;
    QSet<double> seen;
    for (const QJsonValue& screen : screens) {
        const double id = screen.toObject().value(u"contentId").toDouble();
        if (!seen.contains(id)) ids << id;
        seen.insert(id);
    }

    // Each of those screens built and drawn once in the app.
    const auto started = Bench::StartViewer(wsdl, "bench_crawl");
    if (!started) return 1;
    ViewerRunner& runner = *started;
    Tavlo::Viewer::ViewContainer* viewer = runner.App()->Viewer();
    QList<double> builds;
    for (double id : ids) {
        viewer->ClearViewStack();
        QElapsedTimer build;
        build.start();
        viewer->ContentSelected(id);
        const bool shown = Bench::WaitUntil([&] {
            return viewer->CurrentView() && viewer->CurrentView()->ContentId() == id &&
                   !runner.App()->CurrentLoadingBox();
        });
        if (!shown) {
            std::fprintf(stderr, "bench_crawl: screen %g did not come\n", id);
            return 1;
        }
        Bench::WaitForFrame(runner.Window());
        builds << double(build.nsecsElapsed()) / 1e6;
    }
    Bench::StopService(service);
    double sum = 0;
    for (double b : builds)
        sum += b;
    const double perScreen = crawlMs / double(screens.size());
    const double buildMean = sum / double(builds.size());
    std::fprintf(stderr,
                 "crawl-per-screen: the crawl %.0f ms for %lld screens (%.1f ms each, start included); "
                 "building and drawing a screen %.1f ms (mean of %lld)\n",
                 crawlMs, static_cast<long long>(screens.size()), perScreen, buildMean,
                 static_cast<long long>(builds.size()));
    Bench::PrintRatio("crawl-per-screen", perScreen / buildMean, "<=", 5.0);
    return 0;
}
