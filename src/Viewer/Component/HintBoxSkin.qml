import QtQuick
import Tavlo.Viewer

// A dark rounded strip with a small ring of turning dots and the text.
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
                id: turning
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                RotationAnimation on rotation { from: 0; to: 360; duration: 1100; loops: Animation.Infinite }
                Repeater {
                    model: 8
                    Rectangle {
                        required property int index
                        width: 4
                        height: 4
                        radius: 2
                        color: "#ffffff"
                        opacity: 0.2 + index * 0.1
                        x: turning.width / 2 - 2 + 7 * Math.cos(index * Math.PI / 4)
                        y: turning.height / 2 - 2 + 7 * Math.sin(index * Math.PI / 4)
                    }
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
