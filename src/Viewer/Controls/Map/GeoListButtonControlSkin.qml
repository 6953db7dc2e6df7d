import QtQuick
import Tavlo.Viewer

Item {
    id: skin
    property GeoListButtonControl hostComponent
    implicitHeight: button.implicitHeight

    MenuButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        text: skin.hostComponent.text
        info: skin.hostComponent.info
        iconData: skin.hostComponent.iconData
        iconURL: skin.hostComponent.iconURL
        isNavigationEnabled: skin.hostComponent.isNavigationEnabled
    }
}
