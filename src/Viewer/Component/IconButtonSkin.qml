import QtQuick
import Tavlo.Viewer

// The graphic alone; pressed, a soft highlight behind it.
Item {
    id: skin
    property IconButton hostComponent
    implicitWidth: 44
    implicitHeight: 44
    state: skin.hostComponent.skinState

    Rectangle {
        id: highlight
        anchors.fill: parent
        radius: width / 2
        color: "#ffffff"
        opacity: 0
    }
    Image {
        id: icon
        objectName: "icon"
        anchors.centerIn: parent
        width: parent.width * 0.6
        height: parent.height * 0.6
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    states: [
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.3 } },
        State { name: "down"; PropertyChanges { target: highlight; opacity: 0.35 } },
        State { name: "over" },
        State { name: "up" }
    ]
}
