// bench-libs: TavloViewer
// Building a screen: a content of 200 "TextMenuButton" elements, from ShowContent to its first
// frame, against a plain QML Repeater of 200 delegates showing the same visible items (card with
// gradient, label, second line, info, arrow), both offscreen at the phone's scale. Medians of
// alternating runs. Prints one ratio line.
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

namespace {
// Baseline repeats this number as its Repeater model, and the result's name carries it too, so all
// three change together or the two sides no longer build the same number of entries.
constexpr int kItems = 200;
constexpr int kRuns = 9;
// The stage is sized 480 / 1.2 = 400 by 800 / 1.2 = 666.7 units, which this scale turns back into
// the whole window.
constexpr double kScale = 1.2;

QByteArray Content()
{
    QByteArray xml = "<Content contentId='20' parentId='1' title='Zimmer &amp; Preise'>";
    // The ids run from 100 to 299 and the labels from "Zimmer 1" to "Zimmer 200", so no entry
    // shares the id 20 of the content or 1 of its parent.
    for (int i = 0; i < kItems; ++i)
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
                model: 200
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

int main(int argc, char** argv)
{
    // QGuiApplication chooses its platform plugin while it is constructed, so the environment has
    // to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0"); // frames as soon as asked, on both sides alike
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The baseline component is made on this same engine, so starting an engine falls into neither
    // side's time.
    Tavlo::Core::SkinnableComponent::SetDefaultEngine(&engine);
    Tavlo::Viewer::InitializeViewerLibrary();
    Tavlo::BL::AppSettingManager::Instance().HandleResponse(
        std::make_shared<Tavlo::ServiceAccess::SettingsResponse>());

    QQuickWindow window;
    window.resize(480, 800);
    window.show();
    auto* stage = new QQuickItem(window.contentItem());
    // Items scale about their centre by default, which would push the stage 40 pixels past the
    // window's left edge (400 * 0.2 / 2).
    stage->setTransformOrigin(QQuickItem::TopLeft);
    stage->setScale(kScale);
    stage->setSize({480 / kScale, 800 / kScale});

    auto* container = new Tavlo::Viewer::ViewContainer(stage);
    container->setSize(stage->size());
    // Creation can end in a later turn of the event loop, so events are run for up to five seconds
    // before anything is shown in the container.
    Bench::WaitUntil([&] { return container->isCreationComplete(); }, 5000);
    Bench::WaitForFrame(&window);
    // Both contents are parsed once here, which keeps reading the XML out of the measured time.
    const Tavlo::Util::XmlElement content = Tavlo::Util::XmlElement::Parse(Content());
    const Tavlo::Util::XmlElement empty =
        Tavlo::Util::XmlElement::Parse(QByteArray("<Content contentId='1'/>"));

    // The QML text is compiled once, ahead of the runs; timeBaseline then pays only for creating
    // the objects and drawing them.
    QQmlComponent baseline(&engine);
    baseline.setData(Baseline, QUrl());
    if (baseline.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(baseline.errorString()));
        return 1;
    }

    // The clock starts once the empty content has been drawn, and it stops when the frame after
    // ShowContent(content) is swapped. The view stack is cleared after the time is read, so taking
    // the views down is not counted and they do not pile up from run to run.
    auto timeViewer = [&] {
        container->ShowContent(empty); // something else on display first
        Bench::WaitForFrame(&window);
        QElapsedTimer timer;
        timer.start();
        container->ShowContent(content);
        Bench::WaitForFrame(&window);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        container->ClearViewStack();
        return ms;
    };
    // The container is hidden while the baseline runs, so the timed frame does not draw the
    // viewer's items as well.
    auto timeBaseline = [&] {
        container->setVisible(false);
        QElapsedTimer timer;
        timer.start();
        auto* item = qobject_cast<QQuickItem*>(baseline.create());
        // The created item has no visual parent and would not be drawn without this. Its inner
        // widths and heights are bound to the size set next, the same as the container's.
        item->setParentItem(stage);
        item->setSize(stage->size());
        Bench::WaitForFrame(&window);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The item goes before the container comes back, and one untimed frame follows, so the
        // next viewer run starts with neither the baseline's items nor the reappearing container
        // still to draw.
        delete item;
        container->setVisible(true);
        Bench::WaitForFrame(&window);
        return ms;
    };

    // The first run of each side also pays for things loaded on first use, such as QML types and
    // glyphs, so its time is dropped.
    timeViewer();
    timeBaseline();
    QList<double> viewer, plain;
    // Taking turns spreads a slow spell of the machine over both sides. With nine values each, the
    // median is the fifth in order.
    for (int i = 0; i < kRuns; ++i) {
        viewer << timeViewer();
        plain << timeBaseline();
    }
    const double v = Bench::Median(viewer), b = Bench::Median(plain);
    std::fprintf(stderr, "screen-build-200: viewer %.1f ms, Repeater %.1f ms (medians of %d)\n", v, b, kRuns);
    // These are times, so lower is better: 70 ms against 50 ms gives 1.400, just within the goal.
    Bench::PrintRatio("screen-build-200", v / b, "<=", 1.4);
    return 0;
}
