// bench-libs: TavloHarness
// The viewer's resident memory after opening a gallery of 20 pictures, paging through all of them
// and going back, against its resident memory on the screen before, in the real app offscreen
// against the demo client. Both figures are taken once the screen has settled and deleted
// objects are gone, after handing free heap pages back to the system (malloc_trim), so what is
// compared is what the app still holds. Prints one ratio line.
#include "bench_demo_viewer.h"

#include "Viewer/Component/ContentControl.h"

#include <QGuiApplication>

namespace {
constexpr double kPictures = 40;    // the screen that leads to the galleries
constexpr double kGalleryId = 4100; // a screen of our own below it
// Twenty pictures of the demo client.
constexpr int kIds[] = {1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1311, 1312,
                        1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1501, 1502};
} // namespace

int main(int argc, char** argv)
{
    Bench::DemoViewer::PrepareProcess();
    QGuiApplication app(argc, argv);
    Bench::DemoViewer demo;
    if (!demo.Start("bench_gallery_memory")) return 1;
    auto& runner = *demo.runner;
    auto* viewer = demo.Viewer();

    viewer->ContentSelected(kPictures);
    if (!Bench::WaitUntil(Bench::Shows(viewer, kPictures))) {
        std::fprintf(stderr, "bench_gallery_memory: the pictures screen did not come\n");
        return 1;
    }
    const double before = Bench::SettledResidentMegabytes(runner);

    QByteArray xml = "<Content contentId=\"" + QByteArray::number(kGalleryId) + "\" parentId=\"" +
                     QByteArray::number(kPictures) + "\" title=\"Galerie\"><Gallery>";
    for (int id : kIds)
        xml += "<Image id=\"" + QByteArray::number(id) + "\"/>";
    xml += "</Gallery></Content>";
    viewer->ShowContent(Tavlo::Util::XmlElement::Parse(xml));
    QQuickItem* strip = nullptr;
    Bench::WaitUntil([&] {
        if (!viewer->CurrentView()) return false;
        for (auto* control : viewer->CurrentView()->ContentControls())
            if ((strip = control->skinPart(QStringLiteral("scroller")))) return true;
        return false;
    });
    if (!strip) {
        std::fprintf(stderr, "bench_gallery_memory: the gallery did not come\n");
        return 1;
    }
    double peak = 0;
    for (int page = 0; page < int(std::size(kIds)); ++page) {
        strip->setProperty("currentIndex", page);
        strip->setProperty("contentX", strip->width() * page);
        Bench::SettleAndCollect(runner);
        peak = std::max(peak, Bench::ResidentMegabytes());
    }

    viewer->ContentSelected(kPictures); // back, from the view cache
    if (!Bench::WaitUntil(Bench::Shows(viewer, kPictures))) {
        std::fprintf(stderr, "bench_gallery_memory: going back did not work\n");
        return 1;
    }
    const double after = Bench::SettledResidentMegabytes(runner);
    Bench::StopService(demo.service);
    std::fprintf(stderr,
                 "gallery-memory: %.1f MB before the gallery, %.1f MB at most inside it, %.1f MB after going "
                 "back\n",
                 before, peak, after);
    Bench::PrintRatio("gallery-memory", after / before, "<=", 1.1);
    return 0;
}
