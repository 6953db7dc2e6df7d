import QtQuick

// A rounded button face; only "down" changes the look (a pressed highlight).
Item {
    id: skin
    property var hostComponent
    state: hostComponent.skinState
    implicitWidth: Math.max(96, labelDisplay.implicitWidth + 32)
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: skin.hostComponent.label

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 10
        color: skin.hostComponent.emphasized ? skin.hostComponent.faceColor : "#eef1f5"
        border.width: skin.hostComponent.emphasized ? 0 : 1
        border.color: "#d5dbe3"
    }
    Rectangle {
        id: highlight
        anchors.fill: parent
        radius: face.radius
        color: "#000000"
        opacity: 0
    }
    Image {
        objectName: "iconDisplay"
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        source: skin.hostComponent.icon
        visible: source.toString() !== ""
        sourceSize.height: 20
    }
    Text {
        id: labelDisplay
        objectName: "labelDisplay"
        anchors.centerIn: parent
        text: skin.hostComponent.label
        font.family: appSettings ? appSettings.fontFamily : "Arial"
        font.pixelSize: 16
        font.bold: true
        color: skin.hostComponent.emphasized ? "#ffffff" : "#1f2933"
    }

    states: [
        State { name: "up" },
        State { name: "over" },
        State { name: "down"; PropertyChanges { target: highlight; opacity: 0.14 } },
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.5 } }
    ]
}
