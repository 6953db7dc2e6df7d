import QtQuick
import Tavlo.Viewer

// One bitmap; the control grows to the picture's height when its parent does not set one.
Item {
    id: skin
    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    ImageControlBitmap {
        id: image
        objectName: "image"
        anchors.fill: parent
    }
}
