// bench-libs: TavloViewer
// Building a screen: a content of 200 (and of 10,000) "TextMenuButton" elements, from ShowContent
// to its first frame, against a plain QML Repeater of as many delegates showing the same visible
// items (card with gradient, label, second line, info, arrow), both offscreen at the phone's
// scale. The viewer's time runs until every button is made and drawn (the screen shows its first
// viewport earlier). Medians of alternating runs. Then what each costs in resident memory: a screen
// of 2,000 menu buttons on display against a Repeater of 2,000 delegates, each in a child process
// of its own and less the window before it, after handing free heap pages back to the system
// (malloc_trim). Prints three ratio lines.
#include "bench_viewer_support.h"

#include "BL/AppSettingManager.h"
#include "Core/SkinnableComponent.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/Xml.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"
#include "Viewer/ViewerLibrary.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <malloc.h>

namespace {
// Odd run counts let the median be a measured value: of nine sorted times it is the fifth, with no
// averaging of two.
constexpr int kRuns = 9;
constexpr int kLargeItems = 10000;
constexpr int kLargeRuns = 3;
constexpr int kMemoryItems = 2000;
constexpr int kMemoryRuns = 3;
constexpr double kScale = 1.2;

// Ids run from 100 upwards, so 200 items get 100 to 299 and none meets the content's own id 20 or
// the parent id 1.
QByteArray Content(int items)
{
    QByteArray xml = "<Content contentId='20' parentId='1' title='Zimmer &amp; Preise'>";
    for (int i = 0; i < items; ++i)
        xml += "<TextMenuButton contentId='" + QByteArray::number(100 + i) + "' label='Zimmer " +
               QByteArray::number(i + 1) + "' text='28 m², Südbalkon, Blick auf das Tal' info='ab € 129'/>";
    return xml + "</Content>";
}

// The same visible items as a menu entry with a second line, as plain QML.
const char* const Baseline = R"(
import QtQuick
Item {
    property color baseColor: "#a86b3c"
    Rectangle { width: parent.width; height: 60; color: "#4e6b57"
        Text { anchors.centerIn: parent; text: "Zimmer & Preise"; color: "white"; font.pixelSize: 21; font.bold: true } }
    Flickable {
        y: 60; width: parent.width; height: parent.height - 60
        contentHeight: column.height
        Column {
            id: column
            width: parent.width
            Repeater {
                model: ITEMS
                delegate: Item {
                    width: column.width; height: 82
                    Rectangle { anchors { fill: face; topMargin: 2; bottomMargin: -2 } radius: 12; color: "black"; opacity: 0.22 }
                    Rectangle { anchors.fill: face; radius: 12; color: Qt.darker(baseColor, 1.6) }
                    Rectangle {
                        id: face
                        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 5; bottomMargin: 5 }
                        radius: 12; border.width: 1; border.color: Qt.darker(baseColor, 1.25)
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Qt.lighter(baseColor, 1.28) }
                            GradientStop { position: 0.48; color: Qt.lighter(baseColor, 1.08) }
                            GradientStop { position: 0.52; color: baseColor }
                            GradientStop { position: 1.0; color: Qt.darker(baseColor, 1.12) }
                        }
                    }
                    Column {
                        anchors { left: face.left; leftMargin: 16; right: info.left; rightMargin: 10; verticalCenter: face.verticalCenter }
                        Text { width: parent.width; text: "Zimmer " + (index + 1); color: "white"; font.pixelSize: 17; font.bold: true; elide: Text.ElideRight }
                        Text { width: parent.width; text: "28 m², Südbalkon, Blick auf das Tal"; color: "white"; font.pixelSize: 14; wrapMode: Text.Wrap }
                    }
                    Text { id: info; anchors { right: arrow.left; rightMargin: 10; verticalCenter: face.verticalCenter } text: "ab € 129"; color: "white"; font.pixelSize: 13 }
                    Item {
                        id: arrow
                        anchors { right: face.right; rightMargin: 14; verticalCenter: face.verticalCenter }
                        width: 12; height: 18
                        Rectangle { x: -1; y: 4; width: 12; height: 3; rotation: 45; color: "white"; antialiasing: true }
                        Rectangle { x: -1; y: 11; width: 12; height: 3; rotation: -45; color: "white"; antialiasing: true }
                    }
                }
            }
        }
    }
}
)";
} // namespace

// Kilobytes per item from a child run with that argument; negative on failure.
double ChildKilobytesPerItem(const QString& side)
{
    // Starts this same executable again; main sees the flag, measures one side and prints a single
    // number. Any side other than "plain" measures the viewer.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-memory"), side});
    // The wait also returns false if the program could not be started, so a missing executable and
    // a run of over 60 s both end as -1.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) return -1;
    bool ok = false;
    // A failed conversion yields 0, which would pass for a real reading of 0 KB; the flag tells
    // the two apart.
    const double kb = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? kb : -1;
}

int main(int argc, char** argv)
{
    // Read before QGuiApplication is constructed, because that constructor may take arguments it
    // knows out of argv. The count is checked first, so argv[2] is touched only when it exists.
    const bool memoryChild = argc >= 3 && qstrcmp(argv[1], "--child-memory") == 0;
    const bool plainChild = memoryChild && qstrcmp(argv[2], "plain") == 0;
    // Has to be set before QGuiApplication exists, since the platform plugin is chosen in its
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0"); // frames as soon as asked, on both sides alike
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Tavlo::Core::SkinnableComponent::SetDefaultEngine(&engine);
    Tavlo::Viewer::InitializeViewerLibrary();
    // A default-constructed response supplies the settings, so nothing has to be fetched from a
    // service before the container is made.
    Tavlo::BL::AppSettingManager::Instance().HandleResponse(
        std::make_shared<Tavlo::ServiceAccess::SettingsResponse>());

    QQuickWindow window;
    window.resize(480, 800);
    window.show();
    auto* stage = new QQuickItem(window.contentItem());
    // Items scale about their centre by default, which would push the stage's top left corner 40
    // units left and about 67 up, out of the window.
    stage->setTransformOrigin(QQuickItem::TopLeft);
    stage->setScale(kScale);
    // Divided by the scale so that the scaled stage fills the window exactly: 400 by about 666.7
    // units, times 1.2, is 480 by 800.
    stage->setSize({480 / kScale, 800 / kScale});

    auto* container = new Tavlo::Viewer::ViewContainer(stage);
    container->setSize(stage->size());
    Bench::WaitUntil([&] { return container->isCreationComplete(); }, 5000);
    Bench::WaitForFrame(&window);
    const Tavlo::Util::XmlElement empty =
        Tavlo::Util::XmlElement::Parse(QByteArray("<Content contentId='1'/>"));
    // Puts the item count into the QML text, where ITEMS occurs once, as the Repeater's model.
    // Compiling happens here, outside every timed stretch; errors are printed, and compare checks
    // isError before it creates anything.
    auto baselineOf = [&](int items) {
        auto component = std::make_unique<QQmlComponent>(&engine);
        component->setData(QByteArray(Baseline).replace("ITEMS", QByteArray::number(items)), QUrl());
        if (component->isError()) std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        return component;
    };
    // One frame is not enough for the viewer, whose controls may still be unplaced after it. This
    // waits until none is left and then for one more frame, which draws the last of them. It needs
    // a current view, so ShowContent comes first.
    auto built = [&] {
        Bench::WaitUntil([&] { return !container->CurrentView()->HasUnplacedControls(); });
        Bench::WaitForFrame(&window);
    };
    // Brings memory to rest before reading it. Objects given to deleteLater are destroyed by the
    // explicit DeferredDelete pass, the second frame lets the scene graph drop what belonged to
    // them, and only then are free heap pages returned, as they would otherwise still count as
    // resident.
    auto settle = [&] {
        Bench::WaitForFrame(&window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Bench::WaitForFrame(&window);
        malloc_trim(0);
        return Bench::ResidentMegabytes();
    };

    // Medians of the viewer's and the Repeater's build of that many items; false on an error.
    auto compare = [&](int items, int runs, double* v, double* b) {
        // Parsed once, ahead of the runs, so the viewer's time holds no XML parsing, just as the
        // Repeater's holds no QML compiling.
        const Tavlo::Util::XmlElement content = Tavlo::Util::XmlElement::Parse(Content(items));
        const auto baseline = baselineOf(items);
        if (baseline->isError()) return false;
        auto timeViewer = [&] {
            container->ShowContent(empty); // something else on display first
            Bench::WaitForFrame(&window);
            QElapsedTimer timer;
            timer.start();
            container->ShowContent(content);
            built();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            // Comes after the time is taken, so clearing up is not charged to the build.
            container->ClearViewStack();
            return ms;
        };
        auto timeBaseline = [&] {
            // Hidden before the clock starts, so the timed frame draws the Repeater's screen
            // without the viewer's beneath it.
            container->setVisible(false);
            QElapsedTimer timer;
            timer.start();
            // A Repeater makes its delegates whether or not they are in view, so a single frame is
            // enough here. The created object belongs to the caller and is not drawn until it has
            // a parent item in the window.
            auto* item = qobject_cast<QQuickItem*>(baseline->create());
            item->setParentItem(stage);
            item->setSize(stage->size());
            Bench::WaitForFrame(&window);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            // Without this, the screens of earlier runs would pile up on the stage and slow the
            // later ones.
            delete item;
            container->setVisible(true);
            Bench::WaitForFrame(&window);
            return ms;
        };
        // Each side runs once more than the count says, as an unrecorded first pair warms the
        // caches: 10 builds a side for 9 runs, 4 for 3.
        return Bench::AlternatingMedians(runs, timeViewer, timeBaseline, v, b);
    };

    // Must return before the code below, which starts children itself; a child that reached it
    // would start more of them.
    if (memoryChild) {
        // One side built on an empty window: what it adds per item.
        container->setVisible(!plainChild);
        // Compiled on both sides and before the first reading, so the component's own memory
        // counts towards neither result.
        const auto baseline = baselineOf(kMemoryItems);
        const double before = settle();
        if (plainChild) {
            // Left alive on purpose until the process ends: the second reading has to include it.
            auto* item = qobject_cast<QQuickItem*>(baseline->create());
            item->setParentItem(stage);
            item->setSize(stage->size());
        } else {
            container->ShowContent(Tavlo::Util::XmlElement::Parse(Content(kMemoryItems)));
            built();
        }
        const double after = settle();
        // The parent converts the whole standard output to one number, so nothing else may be
        // printed there in this branch. Growth of 100 MB, for example, gives 100 * 1024 / 2000 =
        // 51.2 KB per item.
        std::printf("%f\n", (after - before) * 1024 / kMemoryItems);
        return 0;
    }

    double v = 0, b = 0;
    if (!compare(200, kRuns, &v, &b)) return 1;
    // Readable figures go to stderr, which leaves stdout to the ratio lines.
    std::fprintf(stderr, "screen-build-200: viewer %.1f ms, Repeater %.1f ms (medians of %d)\n", v, b, kRuns);
    // Viewer time over Repeater time, so lower is better: 130 ms against 100 ms prints 1.300. The
    // goal is only printed; missing it does not change the exit code.
    Bench::PrintRatio("screen-build-200", v / b, "<=", 1.4);
    if (!compare(kLargeItems, kLargeRuns, &v, &b)) return 1;
    std::fprintf(stderr, "screen-build-10000: viewer %.1f ms, Repeater %.1f ms (medians of %d)\n", v, b,
                 kLargeRuns);
    Bench::PrintRatio("screen-build-10000", v / b, "<=", 1.2);

    QList<double> buttons, delegates;
    for (int i = 0; i < kMemoryRuns; ++i) {
        // Each call waits for its child to end, so the six processes run one after another and
        // never compete for memory or processor.
        buttons << ChildKilobytesPerItem(QStringLiteral("viewer"));
        delegates << ChildKilobytesPerItem(QStringLiteral("plain"));
    }
    // Checked before taking medians, which could hide a failure: of -1, 20 and 21 the median is a
    // plausible 20.
    if (std::any_of(buttons.begin(), buttons.end(), [](double kb) { return kb < 0; }) ||
        std::any_of(delegates.begin(), delegates.end(), [](double kb) { return kb < 0; })) {
        std::fprintf(stderr, "bench_screen_build: a memory run failed\n");
        return 1;
    }
    const double perButton = Bench::Median(buttons), perDelegate = Bench::Median(delegates);

    std::fprintf(stderr,
                 "control-memory: %.1f KB per menu button, %.1f KB per delegate (%d of each, medians of "
                 "%d)\n",
                 perButton, perDelegate, kMemoryItems, kMemoryRuns);
    // Both figures are per item and over the same item count, so their ratio needs no further
    // scaling.
    Bench::PrintRatio("control-memory", perButton / perDelegate, "<=", 1.5);
    return 0;
}
