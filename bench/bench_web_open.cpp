// bench-libs: TavloHarness Qt6::WebView
// Opening an in-app web page: in the viewer, from the tap on a link button of the contact screen to
// the page's load finished (the service's demo page on 127.0.0.1), against a minimal Qt Quick
// program with one web view loading the same page from its creation. Each side runs in a child
// process of its own (so both start the web engine cold) and times itself; medians of alternating
// runs. Prints one ratio line.
#include "bench_viewer_support.h"

#include "App/Controls/WebControl.h"
#include "App/Harness/ViewerRunOptions.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"
#include "App/WebViewSetup.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Controls/Menu/LinkButtonControl.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {
constexpr int kRuns = 5;
// Both sides depend on this name: main builds the baseline's address from it, and the viewer side
// matches it against the end of the link's url and of the web control's address.
const QString Page = QStringLiteral("zimmer.html");

// TimeChild finds the figure by the "ms " prefix and stops reading at the line break, so the two
// must change together.
void Report(qint64 ns)
{
    std::printf("ms %.3f\n", double(ns) / 1e6);
    // In a child stdout is a pipe and fully buffered; without the flush the line would leave only
    // at exit, after the web engine has been torn down.
    std::fflush(stdout);
}

int RunBaseline(int argc, char** argv, const QString& url)
{
    // Qt WebView has to be initialised before the application object is made, so this call stays
    // ahead of it.
    Tavlo::App::PrepareWebView();
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(480, 800);
    window.show();
    QQmlComponent component(&engine);
    // The text is handed over before the timer starts; the creation is timed. The signal done lets
    // C++ connect by name, without the web view's own type. A failed load does not emit it, so the
    // child then stays in exec until TimeChild gives up on it.
    component.setData("import QtQuick\nimport QtWebView\nWebView {\n signal done()\n"
                      " onLoadingChanged: (r) => { if (r.status === WebView.LoadSucceededStatus) done() }\n}",
                      QUrl());
    bool finished = false;
    QElapsedTimer timer;
    timer.start();
    QObject* object = component.createWithInitialProperties({{QStringLiteral("url"), QUrl(url)}});
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) return 1;
    view->setParentItem(window.contentItem());
    view->setSize({480, 800});
    QObject::connect(view, SIGNAL(done()), &app, SLOT(quit()));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { finished = true; });
    app.exec(); // until the page has loaded
    if (!finished) return 1;
    Report(timer.nsecsElapsed());
    // setParentItem sets the visual parent, not an owner, so the view is deleted by hand while
    // engine and window still exist.
    delete view;
    return 0;
}

int RunViewer(int argc, char** argv, const QString& wsdl)
{
    using namespace Tavlo;
    App::ViewerRunner::PrepareEnvironment();
    App::PrepareWebView();
    QGuiApplication app(argc, argv);
    App::ViewerRunOptions options;
    options.wsdl = wsdl;
    App::ViewerRunner runner(options);
    QString error;
    if (!runner.Start(&error)) return 1;
    // Asked anew at each use, since the app and its viewer may not be there yet while the start-up
    // is waited for.
    auto viewer = [&] { return runner.App() ? runner.App()->Viewer() : nullptr; };
    if (!Bench::WaitUntil([&] { return viewer() && viewer()->CurrentView(); })) return 1;
    viewer()->ContentSelected(90);
    if (!Bench::WaitUntil(
            [&] { return viewer()->CurrentView()->ContentId() == 90 && !runner.App()->CurrentLoadingBox(); }))
        return 1;
    // The contact screen is drawn before the clock starts, so its first frame is not counted as
    // part of opening the page.
    if (!Bench::WaitForFrame(runner.Window())) return 1;
    Viewer::LinkButtonControl* link = nullptr;
    for (auto* control : viewer()->CurrentView()->ContentControls())
        if (auto* l = qobject_cast<Viewer::LinkButtonControl*>(control);
            l && l->ContentElement().Attribute("url").endsWith(Page))
            link = l;
    if (!link) return 1;
    QElapsedTimer timer;
    timer.start();
    link->ButtonClick();
    // The first web control in the current view decides. Requiring the address as well keeps a
    // control that is idle but not yet on the page from counting as loaded.
    auto loaded = [&] {
        for (auto* control : viewer()->CurrentView()->ContentControls())
            if (auto* web = qobject_cast<App::WebControl*>(control))
                return web->WebView() && !web->showLoading() && web->webURL().endsWith(Page);
        return false;
    };
    if (!Bench::WaitUntil(loaded)) return 1;
    Report(timer.nsecsElapsed());
    return 0;
}

// The milliseconds the child reports; negative on failure.
double TimeChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Discarded so that engine messages cannot fill a pipe nobody reads.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    // The 60 seconds apply to each wait for more output, not to the whole run.
    while (!out.contains('\n') || !out.contains("ms ")) {
        if (!child.waitForReadyRead(60000)) break;
        out += child.readAllStandardOutput();
    }
    // A child that has reported but does not exit is killed, and its figure still counts.
    if (!child.waitForFinished(20000)) child.kill();
    const qsizetype at = out.indexOf("ms ");
    if (at < 0) return -1;
    bool ok = false;
    // Output "ms 812.345" and a line break gives 812.345.
    const double ms = out.mid(at + 3).trimmed().split('\n').first().toDouble(&ok);
    return ok ? ms : -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child-baseline") == 0)
        return RunBaseline(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "--child-viewer") == 0)
        return RunViewer(argc, argv, QString::fromLocal8Bit(argv[2]));

    Tavlo::App::PrepareWebView(); // the module is linked here too
    QCoreApplication app(argc, argv);
    // Meant for the child processes, which inherit it; this process has no window system of its
    // own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    QProcess service;
    const QString wsdl = Bench::StartDemoService(service, dir, "bench_web_open");
    if (wsdl.isEmpty()) return 1;
    QString page = wsdl;
    // "/Service.asmx?WSDL" becomes "/pages/245/zimmer.html" on the same host and port.
    page.replace(QStringLiteral("/Service.asmx?WSDL"), QStringLiteral("/pages/245/") + Page);
    double v = 0, b = 0;
    const bool ok = Bench::AlternatingMedians(
        kRuns,
        [&] {
            return TimeChild({QStringLiteral("--child-viewer"), wsdl});
        },
        [&] {
            return TimeChild({QStringLiteral("--child-baseline"), page});
        },
        &v, &b);
    Bench::StopService(service);
    if (!ok) {
        std::fprintf(stderr, "bench_web_open: a run did not load its page\n");
        return 1;
    }
    std::fprintf(stderr, "web-open: viewer %.1f ms, one web view %.1f ms (medians of %d)\n", v, b, kRuns);
    // Viewer 600 ms against 500 ms gives 1.2, within the bound of 1.3.
    Bench::PrintRatio("web-open", v / b, "<=", 1.3);
    return 0;
}
