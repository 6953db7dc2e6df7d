// bench-libs: TavloHarness
// A long visit: the viewer's resident memory after 200 distinct screens (each followed by going
// back to the start menu), against its resident memory after the first 10 of them, in the real
// app offscreen against the demo client. Each screen is a text and four menu entries with
// pictures, as the demo's own menus are. Both figures are taken once the screen has settled and
// deleted objects are gone, after handing free heap pages back to the system (malloc_trim).
// Prints one ratio line.
#include "bench_demo_viewer.h"

#include <QGuiApplication>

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
    Bench::DemoViewer::PrepareProcess();
    QGuiApplication app(argc, argv);
    Bench::DemoViewer demo;
    if (!demo.Start("bench_viewer_memory")) return 1;
    auto& runner = *demo.runner;
    auto* viewer = demo.Viewer();
    auto visit = [&](int n) {
        viewer->ShowContent(Tavlo::Util::XmlElement::Parse(Screen(n)));
        if (!Bench::Shows(viewer, 6000 + n)()) return false;
        Bench::SettleAndCollect(runner);
        viewer->ContentSelected(kMenu); // back, from the view cache
        if (!Bench::WaitUntil(Bench::Shows(viewer, kMenu))) return false;
        Bench::SettleAndCollect(runner);
        return true;
    };

    double first = 0;
    for (int n = 0; n < kScreens; ++n) {
        if (!visit(n)) {
            std::fprintf(stderr, "bench_viewer_memory: screen %d or the way back did not come\n", n);
            return 1;
        }
        if (n + 1 == kFirst) first = Bench::SettledResidentMegabytes(runner);
    }
    const double last = Bench::SettledResidentMegabytes(runner);
    const int cached = viewer->CachedViewCount();
    Bench::StopService(demo.service);
    std::fprintf(stderr,
                 "viewer-memory-200: %.1f MB after %d screens, %.1f MB after %d (%d screens cached)\n", first,
                 kFirst, last, kScreens, cached);
    Bench::PrintRatio("viewer-memory-200", last / first, "<=", 1.2);
    return 0;
}
