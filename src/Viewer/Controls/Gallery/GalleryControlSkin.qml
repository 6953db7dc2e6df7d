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
        model: skin.hostComponent.dataProvider
        Accessible.role: Accessible.List
        Accessible.name: skin.position(currentIndex + 1)

        delegate: GalleryControlItemRenderer {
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
