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
        model: skin.hostComponent.dataProvider
        Accessible.role: Accessible.List
        Accessible.name: (currentIndex + 1) + " / " + count

        delegate: GalleryControlItemRenderer {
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
        }
    }

    Row {
        id: pageDots
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 8
        visible: scroller.count > 1
        Accessible.ignored: true

        Repeater {
            model: scroller.count
            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: index === scroller.currentIndex ? skin.appSettings.titleButtonBGQColor : skin.appSettings.fontQColor
                opacity: index === scroller.currentIndex ? 1 : 0.45
            }
        }
    }
}
