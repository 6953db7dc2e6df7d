// bench-libs: TavloHarness
// Start-up: from process start to the first frame that shows the start content, the viewer
// against the local service offscreen, against a minimal Qt Quick program that shows one Text.
// Both are child processes timed the same way: from the spawn to the line they print at their
// first such frame. Medians of alternating runs. Prints one ratio line.
#include "bench_viewer_support.h"

#include "App/Harness/ViewerRunOptions.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {
constexpr int kRuns = 7;
const char* const FrameLine = "frame";

void ReportFrameAndExit()
{
    std::printf("%s\n", FrameLine);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// The floor of this stack: a window with one Text.
int RunBaseline(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(480, 800);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: \"Hotel Glimmerhorn\"; font.pixelSize: 30 }", QUrl());
    auto* text = qobject_cast<QQuickItem*>(component.create());
    if (!text) return 1;
    text->setParentItem(window.contentItem());
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, ReportFrameAndExit,
                     Qt::SingleShotConnection);
    window.show();
    return app.exec();
}

int RunViewer(int argc, char** argv, const QString& wsdl)
{
    using namespace Tavlo::App;
    ViewerRunner::PrepareEnvironment();
    QGuiApplication app(argc, argv);
    QString error, help;
    auto options = ViewerRunOptions::Parse({QStringLiteral("tavlo-viewer"), QStringLiteral("--wsdl"), wsdl},
                                           &error, &help);
    if (!options) return 2;
    ViewerRunner runner(*options);
    if (!runner.Start(&error)) return 1;
    QObject::connect(runner.App(), &ViewerAppBase::startupCompleted, &app, [&runner] {
        // The start content is in the container now; its first frame is the next one.
        QObject::connect(runner.Window(), &QQuickWindow::frameSwapped, qApp, ReportFrameAndExit,
                         Qt::SingleShotConnection);
        runner.Window()->update();
    });
    QObject::connect(runner.App(), &ViewerAppBase::faultShown, &app, [] { QCoreApplication::exit(1); });
    return runner.Run();
}

// Milliseconds from the spawn to the child's frame line; negative on failure.
double TimeChild(const QStringList& arguments)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    while (!out.contains(FrameLine)) {
        if (!child.waitForReadyRead(30000)) break;
        out += child.readAllStandardOutput();
    }
    const double ms = out.contains(FrameLine) ? double(timer.nsecsElapsed()) / 1e6 : -1;
    if (!child.waitForFinished(10000)) child.kill();
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child-baseline") == 0) return RunBaseline(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--child-viewer") == 0)
        return RunViewer(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    QProcess service;
    const QString wsdl = Bench::StartDemoService(service, dir, "bench_startup");
    if (wsdl.isEmpty()) return 1;
    double v = 0, b = 0;
    const bool ok = Bench::AlternatingMedians(
        kRuns,
        [&] {
            return TimeChild({QStringLiteral("--child-viewer"), wsdl});
        },
        [] { return TimeChild({QStringLiteral("--child-baseline")}); }, &v, &b);
    Bench::StopService(service);
    if (!ok) {
        std::fprintf(stderr, "bench_startup: a run did not reach its first frame\n");
        return 1;
    }
    std::fprintf(stderr, "startup: viewer %.1f ms, one Text %.1f ms (medians of %d)\n", v, b, kRuns);
    Bench::PrintRatio("startup", v / b, "<=", 1.25);
    return 0;
}
