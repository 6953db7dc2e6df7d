import QtQuick
import Tavlo.Viewer

Item {
    id: skin
    implicitHeight: button.implicitHeight

    TextMenuButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        text: hostComponent.text
        text2: hostComponent.text2
        info: hostComponent.info
        iconData: hostComponent.iconData
        iconURL: hostComponent.iconURL
        isNavigationEnabled: hostComponent.isNavigationEnabled
    }
}
