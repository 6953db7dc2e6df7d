import QtQuick
import Tavlo.Viewer

// One label for plain text, a rich-text display for HTML and layout markup.
Item {
    id: skin
    property TextComponent hostComponent
    property AppSettings appSettings
    implicitHeight: skin.state === "richtext" ? tlfText.implicitHeight : lblText.implicitHeight
    state: skin.hostComponent.skinState

    Text {
        id: lblText
        objectName: "lblText"
        width: skin.width
        // Hidden, a label still lays out its text: rich text leaves it empty (the markup's source
        // is one long line that takes quadratic time to break).
        text: tlfText.rich ? "" : skin.hostComponent.text
        color: skin.appSettings.fontQColor
        font.family: skin.appSettings.fontFamily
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
        // the style sheet only). Plain text leaves this label empty and plain, so it builds no
        // document of its own.
        readonly property bool rich: skin.hostComponent.skinState === "richtext"
        text: !rich ? "" : "<style>p { margin-top: 0px; margin-bottom: 6px; } a { color: "
                           + skin.appSettings.fontColorName + "; text-decoration: underline; }</style>"
                           + skin.hostComponent.richText
        color: skin.appSettings.fontQColor
        linkColor: skin.appSettings.fontQColor
        onLinkActivated: link => skin.hostComponent.OpenLink(link)
        font.family: skin.appSettings.fontFamily
        font.pixelSize: 16
        lineHeight: 1.2
        wrapMode: Text.Wrap
        textFormat: rich ? Text.RichText : Text.PlainText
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
