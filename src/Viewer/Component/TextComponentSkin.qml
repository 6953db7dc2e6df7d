import QtQuick

// One label for plain text, a rich-text display for HTML and layout markup.
Item {
    id: skin
    implicitHeight: skin.state === "richtext" ? tlfText.implicitHeight : lblText.implicitHeight
    state: hostComponent.skinState

    Text {
        id: lblText
        objectName: "lblText"
        width: skin.width
        text: hostComponent.text
        color: appSettings.fontQColor
        font.family: appSettings.fontFamily
        font.pixelSize: 16
        lineHeight: 1.2
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Text {
        id: tlfText
        objectName: "tlfText"
        visible: false
        width: skin.width
        // Tighter paragraphs than the rich-text default, in step with the plain label.
        text: "<style>p { margin-top: 0px; margin-bottom: 6px; }</style>" + hostComponent.richText
        color: appSettings.fontQColor
        linkColor: appSettings.fontQColor
        font.family: appSettings.fontFamily
        font.pixelSize: 16
        lineHeight: 1.2
        wrapMode: Text.Wrap
        textFormat: Text.RichText
    }

    states: [
        State { name: "text" },
        State {
            name: "richtext"
            PropertyChanges { target: lblText; visible: false }
            PropertyChanges { target: tlfText; visible: true }
        }
    ]
}
