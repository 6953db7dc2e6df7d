import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// The PIN area on top (caption, entry field, then the hint or the confirm button); the sign-in
// page fills "groupSignIn" below it, never over the field.
Item {
    id: skin
    property TwitterControl hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState

    readonly property color textColor: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"

    // The PIN area on a card over the screen's background.
    Rectangle {
        x: vGroupMain.x - 10
        y: vGroupMain.y - 8
        width: vGroupMain.width + 20
        height: vGroupMain.height + 16
        radius: 12
        color: "#59000000"
    }

    Column {
        id: vGroupMain
        objectName: "vGroupMain"
        x: 18
        y: 12
        width: skin.width - 2 * x
        spacing: 8

        Text {
            id: labelCaption
            objectName: "labelCaption"
            width: parent.width
            text: skin.hostComponent.captionText
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MobileTextInput {
            id: textInputCode
            objectName: "textInputCode"
            width: parent.width
            placeholder: "1234567"
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
            onTextChanged: skin.hostComponent.HandleTextInputCodeChange()
            onAccepted: skin.hostComponent.HandleButtonCodeClick()
            enterKeyType: Qt.EnterKeyDone
            Accessible.role: Accessible.EditableText
            Accessible.name: labelCaption.text
        }
        Text {
            id: labelHint
            objectName: "labelHint"
            width: parent.width
            text: skin.hostComponent.hintText
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 14
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MessageBoxButton {
            id: btnCode
            objectName: "btnCode"
            visible: false
            width: Math.min(parent.width, 200)
            height: 44
            emphasized: true
            label: skin.hostComponent.confirmLabel
            enabled: !skin.hostComponent.isConfirming
            onClicked: skin.hostComponent.HandleButtonCodeClick()
            Accessible.role: Accessible.Button
            Accessible.name: label
        }
    }
    Item {
        id: groupSignIn
        objectName: "groupSignIn"
        anchors { top: vGroupMain.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    states: [
        State { name: "view_code" },
        State {
            name: "view_code_button"
            PropertyChanges { target: labelHint; visible: false }
            PropertyChanges { target: btnCode; visible: true }
        },
        State {
            name: "view_code_button_error"
            PropertyChanges { target: labelHint; visible: false }
            PropertyChanges { target: btnCode; visible: true }
            PropertyChanges { target: labelCaption; color: "#ffb4a8" }
        }
    ]
}
