import QtQuick

// A caption and a plain value beside it, as the contact block's address and fax lines.
Item {
    id: row
    property string caption
    property string value
    implicitHeight: Math.max(labelCaption.implicitHeight, labelValue.implicitHeight) + 12

    Text {
        id: labelCaption
        x: 18
        y: 6 + (labelValue.font.pixelSize - font.pixelSize) * 0.8
        width: visible ? 84 : 0
        visible: row.caption !== ""
        text: row.caption
        color: Qt.rgba(appSettings.fontQColor.r, appSettings.fontQColor.g, appSettings.fontQColor.b, appSettings.fontQColor.a * 0.7)
        font.family: appSettings.fontFamily
        font.pixelSize: 14
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: labelValue
        anchors { left: labelCaption.right; leftMargin: labelCaption.visible ? 8 : 0; right: parent.right; rightMargin: 18 }
        y: 6
        text: row.value
        color: appSettings.fontQColor
        font.family: appSettings.fontFamily
        font.pixelSize: 17
        lineHeight: 1.15
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: row.caption + " " + text
    }
}
