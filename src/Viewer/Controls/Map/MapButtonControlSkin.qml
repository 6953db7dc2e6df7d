import QtQuick
import Tavlo.Viewer

// A still map of the place with its pin, in a frame of the client's colour; a tap opens the map screen.
Item {
    id: skin
    property MapButtonControl hostComponent
    property AppSettings appSettings
    property AppStrings appStrings
    implicitWidth: 320
    implicitHeight: 220

    Rectangle {
        id: frame
        anchors { fill: parent; margins: 8 }
        radius: 10
        color: skin.appSettings ? skin.appSettings.titleBGQColor : "#4e6b57"
    }
    MapView {
        id: map
        objectName: "map"
        x: frame.x + 4
        y: frame.y + 4
        width: (frame.width - 8) * skin.hostComponent.deviceScale
        height: (frame.height - 8) * skin.hostComponent.deviceScale
        scale: 1 / skin.hostComponent.deviceScale
        transformOrigin: Item.TopLeft
        interactive: false
        visible: skin.hostComponent.hasLocation
    }
    Image {
        visible: skin.hostComponent.hasLocation
        source: "qrc:/tavlo/map/pin.svg"
        width: 36; height: 36
        sourceSize: Qt.size(72, 72)
        x: frame.x + frame.width / 2 - width / 2
        y: frame.y + frame.height / 2 - height
    }
    Image {
        anchors.centerIn: frame
        visible: !skin.hostComponent.hasLocation
        source: "qrc:/tavlo/map/style-road.svg"
        width: 64; height: 64
        sourceSize: Qt.size(128, 128)
    }
    TapHandler {
        onTapped: skin.hostComponent.HandleButtonMapClick()
    }
    Accessible.role: Accessible.Button
    Accessible.name: skin.appStrings.GetString("Label_MapButton_Open")
    Accessible.onPressAction: skin.hostComponent.HandleButtonMapClick()
}
