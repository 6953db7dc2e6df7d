import QtQuick

Item {
    id: root
    property var hostComponent
    implicitWidth: 120
    implicitHeight: 40
    Rectangle {
        objectName: "partA"
        anchors.fill: parent
        visible: root.hostComponent.skinState === "alt"
    }
}
