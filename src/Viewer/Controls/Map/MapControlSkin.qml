import QtQuick
import Tavlo.Viewer

// The map fills the control; its buttons stand at the right edge, the target's address below.
Item {
    id: skin
    property MapControl hostComponent
    property AppSettings appSettings
    property AppStrings appStrings
    implicitWidth: 320
    implicitHeight: 400

    MapView {
        id: map
        objectName: "map"
        width: skin.width * skin.hostComponent.deviceScale
        height: skin.height * skin.hostComponent.deviceScale
        scale: 1 / skin.hostComponent.deviceScale
        transformOrigin: Item.TopLeft
        Accessible.role: Accessible.Graphic
        Accessible.name: skin.hostComponent.targetTooltip !== "" ? skin.hostComponent.targetTooltip : skin.appStrings.GetString("Label_Map_Name")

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
            color: skin.appSettings ? skin.appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            Column {
                anchors.fill: parent
                IconButton {
                    objectName: "btnZoomIn"
                    width: 44; height: 48
                    iconSource: "qrc:/tavlo/map/zoom-in.svg"
                    Accessible.role: Accessible.Button
                    Accessible.name: skin.appStrings.GetString("Label_Map_ZoomIn")
                    onClicked: map.ZoomIn()
                }
                IconButton {
                    objectName: "btnZoomOut"
                    width: 44; height: 48
                    iconSource: "qrc:/tavlo/map/zoom-out.svg"
                    Accessible.role: Accessible.Button
                    Accessible.name: skin.appStrings.GetString("Label_Map_ZoomOut")
                    onClicked: map.ZoomOut()
                }
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            color: skin.appSettings ? skin.appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnMapStyle"
                anchors.fill: parent
                iconSource: skin.hostComponent.mapStyleIcon
                Accessible.role: Accessible.Button
                Accessible.name: skin.hostComponent.mapStyle === "road" ? skin.appStrings.GetString("Label_Map_ShowAerial") : skin.appStrings.GetString("Label_Map_ShowRoad")
                onClicked: skin.hostComponent.onMapStyleChangeClick()
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            visible: skin.hostComponent.hasTarget
            color: skin.appSettings ? skin.appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnJumpToTarget"
                anchors.fill: parent
                iconSource: "qrc:/tavlo/map/jump-target.svg"
                Accessible.role: Accessible.Button
                Accessible.name: skin.appStrings.GetString("Label_Map_JumpTarget")
                onClicked: skin.hostComponent.onJumpToTarget()
            }
        }
        Rectangle {
            width: 44; height: 44; radius: 8
            visible: skin.hostComponent.isRoutingEnabled
            color: skin.appSettings ? skin.appSettings.titleBGQColor : "#4e6b57"
            opacity: 0.92
            IconButton {
                objectName: "btnJumpToMe"
                anchors.fill: parent
                iconSource: "qrc:/tavlo/map/jump-me.svg"
                Accessible.role: Accessible.Button
                Accessible.name: skin.appStrings.GetString("Label_Map_JumpMe")
                onClicked: skin.hostComponent.onJumpToMe()
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: address.implicitHeight + 16
        visible: skin.hostComponent.targetTooltip !== ""
        color: skin.appSettings ? skin.appSettings.viewBGQColor : "#2f3b35"
        opacity: 0.9
        Text {
            id: address
            anchors { fill: parent; margins: 8 }
            text: skin.hostComponent.targetTooltip
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
            font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
