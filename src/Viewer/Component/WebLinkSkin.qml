import QtQuick

// The address as a tappable, underlined label.
Item {
    id: skin
    implicitHeight: labelLink.implicitHeight + hostComponent.paddingTop + hostComponent.paddingBottom

    Text {
        id: labelLink
        objectName: "labelLink"
        y: hostComponent.paddingTop
        width: skin.width
        text: hostComponent.webUrl
        color: appSettings.fontQColor
        font.family: appSettings.fontFamily
        font.pixelSize: 16
        font.underline: true
        opacity: linkArea.pressed ? 0.6 : 1
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: hostComponent.HandleLabelLinkClick()

        MouseArea {
            id: linkArea
            anchors.fill: parent
            anchors.margins: -6
            onClicked: hostComponent.HandleLabelLinkClick()
        }
    }
}
