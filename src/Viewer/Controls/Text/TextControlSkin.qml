import QtQuick
import Tavlo.Viewer

// Heading above the body, or a link when the element has neither.
Item {
    id: skin
    property TextControl hostComponent
    property AppSettings appSettings
    implicitHeight: column.implicitHeight > 0 ? column.implicitHeight + 2 * column.y : 0
    state: skin.hostComponent.skinState

    Column {
        id: column
        x: 18
        y: 10
        width: skin.width - 2 * x
        spacing: 6

        Text {
            id: labelHeader
            objectName: "labelHeader"
            visible: false
            width: parent.width
            text: skin.hostComponent.header
            color: skin.appSettings.fontQColor
            font.family: skin.appSettings.fontFamily
            font.pixelSize: 21
            font.bold: skin.appSettings.headerFontWeight === "bold"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        TextComponent {
            id: textBody
            objectName: "textBody"
            visible: false
            width: parent.width
            text: skin.hostComponent.text
            isTLF: skin.hostComponent.isTLF
            isHTML: skin.hostComponent.isHTML
            contentEventHandler: skin.hostComponent.contentEventHandler
        }
        WebLink {
            id: webLink
            objectName: "webLink"
            visible: false
            width: parent.width
            webUrl: skin.hostComponent.link
            contentEventHandler: skin.hostComponent.contentEventHandler
        }
    }

    states: [
        State { name: "none" },
        State {
            name: "headerAndText"
            PropertyChanges { target: labelHeader; visible: true }
            PropertyChanges { target: textBody; visible: true }
        },
        State {
            name: "header"
            PropertyChanges { target: labelHeader; visible: true }
        },
        State {
            name: "text"
            PropertyChanges { target: textBody; visible: true }
        },
        State {
            name: "link"
            PropertyChanges { target: webLink; visible: true }
        }
    ]
}
