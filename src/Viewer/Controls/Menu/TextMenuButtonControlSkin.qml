import QtQuick
import Tavlo.Viewer

Item {
    id: skin
    property TextMenuButtonControl hostComponent
    implicitHeight: button.implicitHeight

    TextMenuButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        text: skin.hostComponent.text
        text2: skin.hostComponent.text2
        info: skin.hostComponent.info
        iconData: skin.hostComponent.iconData
        iconURL: skin.hostComponent.iconURL
        isNavigationEnabled: skin.hostComponent.isNavigationEnabled
    }
}
