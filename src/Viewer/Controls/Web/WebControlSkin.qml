import QtQuick
import Tavlo.Viewer

// No page here: the address as a link, which opens outside the app.
Item {
    id: skin

    WebLink {
        objectName: "webLink"
        x: 18
        y: 14
        width: skin.width - 2 * x
        webUrl: hostComponent.webURL
    }
}
