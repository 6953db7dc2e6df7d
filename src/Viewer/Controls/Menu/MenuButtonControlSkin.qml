import QtQuick
import Tavlo.Viewer

Item {
    id: skin
    property MenuButtonControl hostComponent
    implicitHeight: button.implicitHeight

    MenuButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        text: skin.hostComponent.text
        iconData: skin.hostComponent.iconData
        iconURL: skin.hostComponent.iconURL
        isNavigationEnabled: skin.hostComponent.isNavigationEnabled
    }
}
