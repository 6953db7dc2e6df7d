import QtQuick

// One row of the phone and e-mail controls: the caption, then the value as a tappable label.
Item {
    id: skin
    implicitHeight: Math.max(labelCaption.implicitHeight, labelLink.implicitHeight)
                    + hostComponent.paddingTop + hostComponent.paddingBottom + 12

    Text {
        id: labelCaption
        objectName: "labelCaption"
        x: 18
        width: visible ? 84 : 0
        anchors.baseline: labelLink.baseline
        visible: hostComponent.caption !== ""
        text: hostComponent.caption
        color: Qt.rgba(appSettings.fontQColor.r, appSettings.fontQColor.g, appSettings.fontQColor.b, appSettings.fontQColor.a * 0.7)
        font.family: appSettings.fontFamily
        font.pixelSize: 14
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: labelLink
        objectName: "labelLink"
        anchors { left: labelCaption.right; leftMargin: labelCaption.visible ? 8 : 0; right: parent.right; rightMargin: 18 }
        y: hostComponent.paddingTop + 6
        text: hostComponent.value
        color: Qt.rgba(appSettings.fontQColor.r, appSettings.fontQColor.g, appSettings.fontQColor.b, appSettings.fontQColor.a * (linkArea.pressed ? 0.6 : 1))
        font.family: appSettings.fontFamily
        font.pixelSize: hostComponent.fontSize
        font.underline: true
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        textFormat: Text.PlainText
        Accessible.role: Accessible.Link
        Accessible.name: hostComponent.caption + " " + text
        Accessible.onPressAction: hostComponent.HandleLabelLinkClick()

        MouseArea {
            id: linkArea
            anchors.fill: parent
            anchors.margins: -6
            // At least a finger's height, also for a line of small text.
            anchors.topMargin: -Math.max(6, (44 - parent.height) / 2)
            anchors.bottomMargin: -Math.max(6, (44 - parent.height) / 2)
            onClicked: hostComponent.HandleLabelLinkClick()
        }
    }
}
