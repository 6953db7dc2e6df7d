import QtQuick
import Tavlo.Viewer

// No page here: a line that says so, and the address as a link, which opens outside the app.
Item {
    id: skin
    property WebControl hostComponent

    Column {
        x: 18
        y: 14
        width: skin.width - 2 * x
        spacing: 8

        TextComponent {
            objectName: "txtInfo"
            width: parent.width
            text: skin.hostComponent.infoText
        }
        WebLink {
            objectName: "webLink"
            width: parent.width
            webUrl: skin.hostComponent.webURL
        }
    }
}
