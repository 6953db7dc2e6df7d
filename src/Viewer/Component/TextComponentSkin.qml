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
        // Tighter paragraphs than the rich-text default, in step with the plain label; links in
        // the text colour, underlined, like the other links (rich text takes its link look from
        // the style sheet only).
        text: "<style>p { margin-top: 0px; margin-bottom: 6px; } a { color: " + appSettings.fontQColor
              + "; text-decoration: underline; }</style>" + hostComponent.richText
        color: appSettings.fontQColor
        linkColor: appSettings.fontQColor
        onLinkActivated: link => hostComponent.OpenLink(link)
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
