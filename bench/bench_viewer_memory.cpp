// bench-libs: TavloApp
// A long visit: the viewer's resident memory after 200 distinct screens (each followed by going
// back to the start menu), against its resident memory after the first 10 of them, in the real
// app offscreen against the demo client. Each screen is a text and four menu entries with
// pictures, as the demo's own menus are. Both figures are taken once the screen has settled and
// deleted objects are gone, after handing free heap pages back to the system (malloc_trim).
// Prints one ratio line.
#include "bench_demo_viewer.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>
#include <malloc.h>

namespace {
constexpr double kMenu = 1;
constexpr int kFirst = 10;
constexpr int kScreens = 200;
constexpr int kIcons[] = {1201, 1202, 1206, 1212};

QByteArray Screen(int n)
{
    const QByteArray id = QByteArray::number(6000 + n);
    QByteArray xml = "<Content contentId='" + id + "' parentId='1' title='Seite " + id +
                     "'><Text header='Seite " + id +
                     "'>Alle Preise pro Person und Nacht, mit Frühstück.</Text>";
    for (int i = 0; i < 4; ++i)
        xml += "<TextMenuButton contentId='" + QByteArray::number(7000 + 4 * n + i) + "' label='Zimmer " +
               QByteArray::number(i + 1) + "' text='28 m², Südbalkon' info='ab € 129' icon='" +
               QByteArray::number(kIcons[i]) + "'/>";
    return xml + "</Content>";
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
    ViewerRunner::PrepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Bench::DemoViewer demo;
    if (!demo.Start("bench_viewer_memory")) return 1;
    ViewerRunner& runner = *demo.runner;
    Tavlo::Viewer::ViewContainer* viewer = runner.App()->Viewer();
    QQuickWindow* window = runner.Window();
    auto settle = [&] {
        bool done = false;
        runner.WhenSettled(10000, [&] { done = true; });
        Bench::WaitUntil([&] { return done; });
        Bench::WaitForFrame(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto shows = [&](double id) {
        return [viewer, id] { return viewer->CurrentView() && viewer->CurrentView()->ContentId() == id; };
    };
    auto measure = [&] {
        settle();
        Bench::WaitForFrame(window);
        malloc_trim(0);
        return Bench::ResidentMegabytes();
    };
    auto visit = [&](int n) {
        viewer->ShowContent(Tavlo::Util::XmlElement::Parse(Screen(n)));
        if (!shows(6000 + n)()) return false;
        settle();
        viewer->ContentSelected(kMenu); // back, from the view cache
        if (!Bench::WaitUntil(shows(kMenu))) return false;
        settle();
        return true;
    };

    double first = 0;
    for (int n = 0; n < kScreens; ++n) {
        if (!visit(n)) {
            std::fprintf(stderr, "bench_viewer_memory: screen %d or the way back did not come\n", n);
            return 1;
        }
        if (n + 1 == kFirst) first = measure();
    }
    const double last = measure();
    const int cached = viewer->CachedViewCount();
    Bench::StopService(demo.service);
    std::fprintf(stderr,
                 "viewer-memory-200: %.1f MB after %d screens, %.1f MB after %d (%d screens cached)\n", first,
                 kFirst, last, kScreens, cached);
    Bench::PrintRatio("viewer-memory-200", last / first, "<=", 1.2);
    return 0;
}
