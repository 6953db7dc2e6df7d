import QtQuick
import Tavlo.Viewer

// The right part of a coupon ticket: the stub with the button's label and a perforated left edge.
Item {
    id: skin
    property CouponValidateButton hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState
    implicitWidth: Math.max(88, labelDisplay.implicitWidth + 20)
    Accessible.role: Accessible.Button
    Accessible.name: skin.hostComponent.label
    implicitHeight: 74

    readonly property color baseColor: skin.appSettings ? skin.appSettings.titleBGQColor : "#2e6b3a"

    Rectangle {
        id: stretch
        anchors.fill: parent
        radius: 10
        color: skin.hostComponent.enabled ? skin.baseColor : "#8a8f88"
        border.width: 1
        border.color: Qt.darker(color, 1.3)
    }
    Column {
        anchors { left: parent.left; leftMargin: -1; verticalCenter: parent.verticalCenter }
        spacing: 5
        Repeater {
            model: Math.max(0, Math.floor((skin.height - 8) / 11))
            Rectangle { width: 3; height: 6; radius: 1.5; color: "#8cffffff" }
        }
    }
    Rectangle {
        id: highlight
        anchors.fill: parent
        radius: stretch.radius
        color: "#ffffff"
        opacity: 0
    }
    Image {
        objectName: "iconDisplay"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        source: skin.hostComponent.icon
        visible: source.toString() !== ""
        sourceSize.height: 20
    }
    Text {
        id: labelDisplay
        objectName: "labelDisplay"
        anchors { left: parent.left; right: parent.right; leftMargin: 6; rightMargin: 6
                  verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignHCenter
        text: skin.hostComponent.label
        color: "#ffffff"
        font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        font.pixelSize: 15
        font.bold: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    states: [
        State { name: "up" },
        State { name: "over"; PropertyChanges { target: highlight; opacity: 0.3 } },
        State { name: "down"; PropertyChanges { target: highlight; opacity: 0.3 } },
        State { name: "disabled" }
    ]
}
