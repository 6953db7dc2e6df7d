import QtQuick
import Tavlo.Viewer

// One picture per page in a horizontal strip that snaps page by page; the strip stands still while
// a picture is zoomed in. Dots below show the page, and beside them its number ("3 / 8").
Item {
    id: skin
    property GalleryControl hostComponent
    property AppSettings appSettings
    property AppStrings appStrings

    // "{0} / {1}": the page and the number of pages.
    function position(page) {
        const table = skin.appStrings ? skin.appStrings.ReadString("Format_Gallery_Position") : ""
        const format = table ? table : "{0} / {1}"
        return format.replace("{0}", page).replace("{1}", scroller.count)
    }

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
        Accessible.name: skin.position(currentIndex + 1)

        delegate: GalleryControlItemRenderer {
            id: page
            width: scroller.width
            height: scroller.height
            gallery: skin.hostComponent
            item: modelData
            Accessible.role: modelData.reloadOnClick ? Accessible.Button : Accessible.Graphic
            Accessible.name: skin.position(index + 1)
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

    Rectangle {
        id: pagePosition
        objectName: "pagePosition"
        anchors.left: pageDots.right
        anchors.leftMargin: 10
        anchors.verticalCenter: pageDots.verticalCenter
        visible: scroller.count > 1
        width: positionText.implicitWidth + 14
        height: positionText.implicitHeight + 4
        radius: height / 2
        color: skin.appSettings.viewBGQColor
        opacity: 0.85

        Text {
            id: positionText
            anchors.centerIn: parent
            text: skin.position(scroller.currentIndex + 1)
            color: skin.appSettings.fontQColor
            font.family: skin.appSettings.fontFamily
            font.pixelSize: 13
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
