import QtQuick
import Tavlo.Viewer

// The pictures lie on top of each other; the group clips the one fading out.
Item {
    id: skin
    Item {
        id: grpImage
        objectName: "grpImage"
        anchors.fill: parent
        clip: true
    }
}
