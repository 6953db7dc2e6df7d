import QtQuick
import Tavlo.Viewer

// The address as a tappable, underlined label.
Item {
    id: skin
    property WebLink hostComponent
    property AppSettings appSettings
    implicitHeight: labelLink.implicitHeight + skin.hostComponent.paddingTop + skin.hostComponent.paddingBottom

    Text {
        id: labelLink
        objectName: "labelLink"
        y: skin.hostComponent.paddingTop
        width: skin.width
        text: skin.hostComponent.webUrl
        color: Qt.rgba(skin.appSettings.fontQColor.r, skin.appSettings.fontQColor.g, skin.appSettings.fontQColor.b, skin.appSettings.fontQColor.a * (linkArea.pressed ? 0.6 : 1))
        font.family: skin.appSettings.fontFamily
        font.pixelSize: 16
        font.underline: true
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: skin.hostComponent.HandleLabelLinkClick()

        MouseArea {
            id: linkArea
            anchors.fill: parent
            anchors.margins: -6
            // At least a finger's height, also for a line of small text.
            anchors.topMargin: -Math.max(6, (44 - parent.height) / 2)
            anchors.bottomMargin: -Math.max(6, (44 - parent.height) / 2)
            onClicked: skin.hostComponent.HandleLabelLinkClick()
        }
    }
}
