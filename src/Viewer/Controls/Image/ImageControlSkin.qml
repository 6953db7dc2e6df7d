import QtQuick
import Tavlo.Viewer

// One bitmap; the control grows to the picture's height when its parent does not set one. A
// picture that could not be had gives way to a placeholder, half as high as wide where the
// parent sets no height.
Item {
    id: skin
    property ImageControl hostComponent
    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    ImageControlBitmap {
        id: image
        objectName: "image"
        anchors.fill: parent
    }

    Rectangle {
        id: placeholder
        objectName: "placeholder"
        anchors.fill: parent
        visible: false
        color: "#E8E8E8"
        border.color: "#C4C4C4"
        border.width: 1

        // A framed landscape: a sun over a hill.
        Rectangle {
            id: frame
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height) * 0.5
            height: width * 0.75
            color: "transparent"
            border.color: "#A8A8A8"
            border.width: Math.max(1, width / 16)
            radius: border.width
            clip: true

            Rectangle {
                x: parent.width * 0.62
                y: parent.height * 0.18
                width: parent.width * 0.18
                height: width
                radius: width / 2
                color: "#A8A8A8"
            }
            Rectangle {
                x: parent.width * 0.15
                y: parent.height * 0.55
                width: parent.width * 0.7
                height: width
                rotation: 45
                color: "#A8A8A8"
            }
        }
    }

    states: State {
        name: "placeholder"
        when: skin.hostComponent.placeholderShown
        PropertyChanges {
            placeholder.visible: true
            skin.implicitHeight: skin.width / 2
        }
    }
}
