// bench-libs: TavloHarness
// Start-up: from process start to the first frame that shows the start content, the viewer
// against the local service offscreen, against startup_floor, a program of its own that links
// only Qt Quick and shows one Text. Both are child processes timed the same way: from the spawn
// to the line they print at their first such frame. Then the viewer's start with a start content
// of 1,000 elements (a text and menu buttons) against one of 10, each a copy of the demo client
// with only its start content replaced. Medians of alternating runs. Prints two ratio lines.
#include "bench_viewer_support.h"

#include "App/Harness/ViewerRunOptions.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"

#include <QGuiApplication>

namespace {
constexpr int kRuns = 7;
constexpr int kSmallStart = 10;
constexpr int kLargeStart = 1000;
const char* const FrameLine = "frame";

void ReportFrameAndExit()
{
    std::printf("%s\n", FrameLine);
    std::fflush(stdout);
    QCoreApplication::exit(0);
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
double TimeChild(const QString& program, const QStringList& arguments)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    QByteArray out;
    while (!out.contains(FrameLine)) {
        if (!child.waitForReadyRead(30000)) break;
        out += child.readAllStandardOutput();
    }
    const double ms = out.contains(FrameLine) ? double(timer.nsecsElapsed()) / 1e6 : -1;
    if (!child.waitForFinished(10000)) child.kill();
    return ms;
}

// A copy of the demo client in `dir` whose start content holds `elements` elements; empty on failure.
QString ClientWithStartOf(const QTemporaryDir& dir, int elements)
{
    const QString copy = dir.filePath(QStringLiteral("client-%1").arg(elements));
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), Bench::DemoDir(), copy}) != 0)
        return {};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Content contentId=\"1\" title=\"Hotel "
                     "Glimmerhorn\">\n<Text header=\"Welcome\">Your family hotel at 1,340 metres.</Text>\n";
    for (int i = 1; i < elements; ++i)
        xml += "<MenuButton contentId=\"" + QByteArray::number(10 * (1 + i % 9)) + "\" label=\"Entry " +
               QByteArray::number(i) + "\" icon=\"" + QByteArray::number(1201 + i % 10) + "\" />\n";
    xml += "</Content>\n";
    for (const char* language : {"de", "en"}) {
        QFile file(copy + QStringLiteral("/contents/") + QLatin1String(language) + QStringLiteral("/1.xml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
            return {};
    }
    return copy;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child-viewer") == 0)
        return RunViewer(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString floor =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("startup_floor"));
    QTemporaryDir dir;
    QProcess service;
    const QString wsdl = Bench::StartDemoService(service, dir, "bench_startup");
    if (wsdl.isEmpty()) return 1;
    double v = 0, b = 0;
    const bool ok = Bench::AlternatingMedians(
        kRuns,
        [&] {
            return TimeChild(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--child-viewer"), wsdl});
        },
        [&] { return TimeChild(floor, {}); }, &v, &b);
    Bench::StopService(service);
    if (!ok) {
        std::fprintf(stderr, "bench_startup: a run did not reach its first frame\n");
        return 1;
    }
    std::fprintf(stderr, "startup: viewer %.1f ms, one Text (startup_floor) %.1f ms (medians of %d)\n", v, b,
                 kRuns);
    Bench::PrintRatio("startup", v / b, "<=", 1.25);

    QTemporaryDir smallDir, largeDir;
    QProcess small, large;
    const QString smallWsdl =
        Bench::StartDemoService(small, smallDir, "bench_startup", ClientWithStartOf(smallDir, kSmallStart));
    const QString largeWsdl =
        Bench::StartDemoService(large, largeDir, "bench_startup", ClientWithStartOf(largeDir, kLargeStart));
    if (smallWsdl.isEmpty() || largeWsdl.isEmpty()) return 1;
    auto viewer = [](const QString& at) {
        return [at] {
            return TimeChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-viewer"), at});
        };
    };
    const bool largeOk = Bench::AlternatingMedians(kRuns, viewer(largeWsdl), viewer(smallWsdl), &v, &b);
    Bench::StopService(small);
    Bench::StopService(large);
    if (!largeOk) {
        std::fprintf(stderr,
                     "bench_startup: a run with a generated start content did not reach its first frame\n");
        return 1;
    }
    std::fprintf(
        stderr,
        "startup-1000: start content of %d elements %.1f ms, of %d elements %.1f ms (medians of %d)\n",
        kLargeStart, v, kSmallStart, b, kRuns);
    Bench::PrintRatio("startup-1000", v / b, "<=", 1.5);
    return 0;
}
