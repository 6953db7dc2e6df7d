import QtQuick
import Tavlo.Viewer

Item {
    id: skin
    implicitHeight: button.implicitHeight

    MenuButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        text: hostComponent.text
        info: hostComponent.info
        iconData: hostComponent.iconData
        iconURL: hostComponent.iconURL
        isNavigationEnabled: hostComponent.isNavigationEnabled
    }
}
