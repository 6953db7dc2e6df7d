import QtQuick
import Tavlo.Viewer

// A dark rounded strip with a small turning ring and the text.
Item {
    id: skin
    property HintBox hostComponent
    property AppSettings appSettings
    implicitWidth: groupContent.width * skin.hostComponent.contentScale
    implicitHeight: groupContent.height * skin.hostComponent.contentScale

    Item {
        id: groupContent
        transformOrigin: Item.TopLeft
        scale: skin.hostComponent.contentScale
        width: Math.min(row.implicitWidth + 32, 360)
        height: 44
        Accessible.role: Accessible.AlertMessage
        Accessible.name: skin.hostComponent.text

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#202733"
            opacity: 0.9
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                RotationAnimation on rotation { from: 0; to: 360; duration: 1100; loops: Animation.Infinite }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 3
                    border.color: "#ffffff"
                    opacity: 0.35
                }
                Rectangle {
                    width: 6
                    height: 6
                    radius: 3
                    color: "#ffffff"
                    x: parent.width / 2 - 3
                }
            }
            Text {
                width: Math.min(implicitWidth, 300)
                anchors.verticalCenter: parent.verticalCenter
                text: skin.hostComponent.text
                color: "#ffffff"
                font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
                font.pixelSize: 15
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
