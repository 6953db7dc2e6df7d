import QtQuick

// The application's own background, behind the view container.
Item {
    id: skin
    property var hostComponent
    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: skin.hostComponent.backgroundQColor
    }
}
