import QtQuick
import Tavlo.Viewer

// The validity line, in a framed strip so it reads as part of the coupon.
Item {
    id: skin
    property CouponDetailControl hostComponent
    property AppSettings appSettings
    implicitHeight: skin.hostComponent.text !== "" ? label.implicitHeight + 28 : 0
    visible: skin.hostComponent.text !== ""

    readonly property color accent: skin.appSettings ? skin.appSettings.titleBGQColor : "#2e6b3a"

    Rectangle {
        anchors { fill: parent; leftMargin: 18; rightMargin: 18; topMargin: 6; bottomMargin: 6 }
        radius: 8
        color: "#f7f8f5"
        border.width: 1
        border.color: skin.accent
    }
    Text {
        id: label
        objectName: "labelText"
        anchors { left: parent.left; right: parent.right; leftMargin: 30; rightMargin: 30
                  verticalCenter: parent.verticalCenter }
        text: skin.hostComponent.text
        color: "#1f2933"
        font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        font.pixelSize: 15
        font.bold: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
