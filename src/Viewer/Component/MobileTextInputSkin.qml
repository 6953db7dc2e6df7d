import QtQuick
import Tavlo.Viewer

// The mobile text-input look: caption, a rounded white field that shows the client's title colour
// while it has the focus, and the error text in red below it.
Item {
    id: skin
    property MobileTextInput hostComponent
    property AppSettings appSettings
    implicitWidth: 280
    implicitHeight: column.implicitHeight

    readonly property color accent: skin.appSettings ? skin.appSettings.titleBGQColor : "#2e6b3a"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
    readonly property color errorColor: "#c62828"

    Column {
        id: column
        width: parent.width
        spacing: 4

        Text {
            id: labelDisplay
            objectName: "labelDisplay"
            visible: text !== ""
            width: parent.width
            text: skin.hostComponent.label
            color: skin.hostComponent.labelColor
            font.family: skin.family
            font.pixelSize: 14
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            id: field
            objectName: "field"
            width: parent.width
            height: 44
            radius: 8
            color: skin.hostComponent.enabled ? "#ffffff" : "#eef0f2"
            border.width: textDisplay.activeFocus || skin.hostComponent.skinState === "error" ? 2 : 1
            border.color: skin.hostComponent.skinState === "error" ? skin.errorColor
                          : textDisplay.activeFocus ? skin.accent : "#b8c0c8"

            // The focus ring: a wide soft halo outside the border, plain at every scale.
            Rectangle {
                objectName: "focusRing"
                anchors { fill: parent; margins: -4 }
                radius: parent.radius + 4
                color: "transparent"
                border.width: 3
                border.color: skin.hostComponent.skinState === "error" ? skin.errorColor : skin.accent
                opacity: 0.45
                visible: textDisplay.activeFocus
            }
            Text {
                id: placeholderDisplay
                anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12
                          verticalCenter: parent.verticalCenter }
                visible: textDisplay.text === "" && !textDisplay.activeFocus
                text: skin.hostComponent.placeholder
                color: "#6b7580"
                font: textDisplay.font
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            TextInput {
                id: textDisplay
                objectName: "textDisplay"
                anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12
                          verticalCenter: parent.verticalCenter }
                text: skin.hostComponent.text
                onTextEdited: skin.hostComponent.text = text
                onAccepted: skin.hostComponent.accept()
                onActiveFocusChanged: skin.hostComponent.inputFocus = activeFocus
                Keys.onTabPressed: skin.hostComponent.moveFocus(true)
                Keys.onBacktabPressed: skin.hostComponent.moveFocus(false)
                EnterKey.type: skin.hostComponent.enterKeyType
                enabled: skin.hostComponent.enabled
                color: "#1f2933"
                selectionColor: skin.accent
                font.family: skin.family
                font.pixelSize: 17
                clip: true
                maximumLength: skin.hostComponent.maximumLength
                inputMethodHints: skin.hostComponent.inputMethodHints
                echoMode: skin.hostComponent.secret ? TextInput.Password : TextInput.Normal
                Accessible.role: Accessible.EditableText
                Accessible.name: skin.hostComponent.label !== "" ? skin.hostComponent.label : skin.hostComponent.placeholder
                Accessible.description: skin.hostComponent.errorString
            }
        }
        Text {
            id: errorDisplay
            objectName: "errorDisplay"
            visible: skin.hostComponent.errorString !== ""
            width: parent.width
            text: skin.hostComponent.errorString
            color: skin.errorColor
            font.family: skin.family
            font.pixelSize: 13
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
