import QtQuick
import Tavlo.Viewer

// The news items one under the other, each a menu button; without items from a feed, a word with a
// retry button.
Item {
    id: skin
    property RSSControl hostComponent
    property AppSettings appSettings
    implicitHeight: skin.hostComponent.isUnavailable ? unavailablePanel.implicitHeight + 2 * unavailablePanel.y
                                                     : vGroup.implicitHeight + 2 * vGroup.y

    Column {
        id: vGroup
        objectName: "vGroup"
        y: 6
        width: skin.width
        spacing: 2
    }
    UnavailablePanel {
        id: unavailablePanel
        objectName: "unavailablePanel"
        x: 16
        y: 24
        width: skin.width - 2 * x
        visible: skin.hostComponent.isUnavailable
        text: skin.hostComponent.unavailableText
        retryText: skin.hostComponent.retryText
        textColor: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
        fontFamily: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        onRetry: skin.hostComponent.Retry()
    }
}
