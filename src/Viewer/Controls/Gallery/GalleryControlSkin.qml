import QtQuick
import Tavlo.Viewer

// One picture per page in a horizontal strip that snaps page by page; the strip stands still while
// a picture is zoomed in. Dots below show the page.
Item {
    id: skin
    property GalleryControl hostComponent
    property AppSettings appSettings

    ListView {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        boundsBehavior: Flickable.StopAtBounds
        interactive: !skin.hostComponent.disableScrolling
        model: skin.hostComponent.items
        Accessible.role: Accessible.List
        Accessible.name: (currentIndex + 1) + " / " + count

        delegate: GalleryControlItemRenderer {
            id: page
            width: scroller.width
            height: scroller.height
            gallery: skin.hostComponent
            item: modelData
            Accessible.role: modelData.reloadOnClick ? Accessible.Button : Accessible.Graphic
            Accessible.name: (index + 1) + " / " + scroller.count
            Accessible.onPressAction: activate()

            // While the picture loads, or when it could not be had: a quiet panel, no glyph.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.margins: 12
                radius: 8
                visible: !parent.hasImage
                color: Qt.lighter(skin.appSettings.viewBGQColor, 1.3)
                opacity: 0.6
            }
            // What a tap's reload is doing.
            Rectangle {
                id: reloadHint
                objectName: "reloadHint"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 28
                width: Math.min(parent.width - 24, reloadHintText.implicitWidth + 24)
                height: reloadHintText.implicitHeight + 12
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.6)
                visible: page.reloadHint !== ""
                Accessible.role: Accessible.StaticText
                Accessible.name: reloadHintText.text
                Text {
                    id: reloadHintText
                    anchors.centerIn: parent
                    width: parent.width - 24
                    text: page.reloadHint
                    color: "#ffffff"
                    font.family: skin.appSettings.fontFamily
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
    }

    // At most maxDots dots: a longer gallery shows those around the current page.
    Row {
        id: pageDots
        objectName: "pageDots"
        readonly property int maxDots: 20
        readonly property int firstDot: Math.max(0, Math.min(scroller.currentIndex - maxDots / 2,
                                                             scroller.count - maxDots))
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 8
        visible: scroller.count > 1
        Accessible.ignored: true

        Repeater {
            model: Math.min(scroller.count, pageDots.maxDots)
            Rectangle {
                readonly property bool current: index + pageDots.firstDot === scroller.currentIndex
                width: 8
                height: 8
                radius: 4
                color: current ? skin.appSettings.titleButtonBGQColor : skin.appSettings.fontQColor
                opacity: current ? 1 : 0.45
            }
        }
    }
}
