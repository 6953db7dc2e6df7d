import QtQuick
import Tavlo.Viewer

// The map fills the control; its buttons stand at the right edge, the target's address below.
Item {
    id: skin
    implicitWidth: 320
    implicitHeight: 400

    MapView {
        id: map
        objectName: "map"
        width: skin.width * hostComponent.deviceScale
        height: skin.height * hostComponent.deviceScale
        scale: 1 / hostComponent.deviceScale
        transformOrigin: Item.TopLeft
        Accessible.role: Accessible.Graphic
        Accessible.name: hostComponent.targetTooltip !== "" ? hostComponent.targetTooltip : qsTr("Karte")

        MapMarkerLayer {
            objectName: "graphicsLayer"
            anchors.fill: parent
            map: map
        }
    }

    Column {
        id: buttons
        anchors { right: parent.right; top: parent.top; margins: 10 }
        spacing: 8

        Rectangle {
            width: 44; height: 96; radius: 8
            color: appSettings ? appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            Column {
                anchors.fill: parent
                IconButton {
                    objectName: "btnZoomIn"
                    width: 44; height: 48
                    iconSource: "qrc:/tavlo/map/zoom-in.svg"
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Vergrößern")
                    onClicked: map.ZoomIn()
                }
                IconButton {
                    objectName: "btnZoomOut"
                    width: 44; height: 48
                    iconSource: "qrc:/tavlo/map/zoom-out.svg"
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Verkleinern")
                    onClicked: map.ZoomOut()
                }
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            color: appSettings ? appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnMapStyle"
                anchors.fill: parent
                iconSource: hostComponent.mapStyleIcon
                Accessible.role: Accessible.Button
                Accessible.name: hostComponent.mapStyle === "road" ? qsTr("Luftbild zeigen") : qsTr("Straßenkarte zeigen")
                onClicked: hostComponent.onMapStyleChangeClick()
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            visible: hostComponent.hasTarget
            color: appSettings ? appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnJumpToTarget"
                anchors.fill: parent
                iconSource: "qrc:/tavlo/map/jump-target.svg"
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Zum Ziel")
                onClicked: hostComponent.onJumpToTarget()
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            visible: hostComponent.isRoutingEnabled
            color: appSettings ? appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnJumpToMe"
                anchors.fill: parent
                iconSource: "qrc:/tavlo/map/jump-me.svg"
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Mein Standort")
                onClicked: hostComponent.onJumpToMe()
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: address.implicitHeight + 16
        visible: hostComponent.targetTooltip !== ""
        color: appSettings ? appSettings.viewBGQColor : "#2f3b35"
        opacity: 0.9
        Text {
            id: address
            anchors { fill: parent; margins: 8 }
            text: hostComponent.targetTooltip
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: appSettings ? appSettings.fontQColor : "#ffffff"
            font.family: appSettings ? appSettings.fontFamily : "Arial"
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
