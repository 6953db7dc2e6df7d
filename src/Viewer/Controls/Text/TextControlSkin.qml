import QtQuick
import Tavlo.Viewer

// Heading above the body, or a link when the element has neither.
Item {
    id: skin
    implicitHeight: column.implicitHeight > 0 ? column.implicitHeight + 2 * column.y : 0
    state: hostComponent.skinState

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
            text: hostComponent.header
            color: appSettings.fontQColor
            font.family: appSettings.fontFamily
            font.pixelSize: 21
            font.bold: appSettings.headerFontWeight === "bold"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        TextComponent {
            id: textBody
            objectName: "textBody"
            visible: false
            width: parent.width
            text: hostComponent.text
            isTLF: hostComponent.isTLF
            isHTML: hostComponent.isHTML
            contentEventHandler: hostComponent.contentEventHandler
        }
        WebLink {
            id: webLink
            objectName: "webLink"
            visible: false
            width: parent.width
            webUrl: hostComponent.link
            contentEventHandler: hostComponent.contentEventHandler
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
