import QtQuick
import Tavlo.Viewer

// The PIN area on top (caption, entry field, then the hint or the confirm button); the sign-in
// page fills "groupSignIn" below it, never over the field.
Item {
    id: skin
    state: hostComponent.skinState

    readonly property color textColor: appSettings ? appSettings.fontQColor : "#ffffff"
    readonly property color buttonColor: appSettings ? appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color buttonTextColor: appSettings ? appSettings.titleButtonFontQColor : "#ffffff"
    readonly property string family: appSettings ? appSettings.fontFamily : "Arial"

    // The PIN area on a card over the screen's background.
    Rectangle {
        x: vGroupMain.x - 10
        y: vGroupMain.y - 8
        width: vGroupMain.width + 20
        height: vGroupMain.height + 16
        radius: 12
        color: "#000000"
        opacity: 0.35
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
            text: hostComponent.captionText
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            width: parent.width
            height: 42
            radius: 8
            color: "#ffffff"
            border.color: textInputCode.activeFocus ? skin.buttonColor : "#c8ccd2"
            border.width: 2
            TextInput {
                id: textInputCode
                objectName: "textInputCode"
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                verticalAlignment: TextInput.AlignVCenter
                color: "#1f2933"
                font.family: skin.family
                font.pixelSize: 20
                font.letterSpacing: 2
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                selectByMouse: true
                clip: true
                onTextEdited: hostComponent.HandleTextInputCodeChange()
                onAccepted: hostComponent.HandleButtonCodeClick()
                Accessible.role: Accessible.EditableText
                Accessible.name: labelCaption.text
            }
        }
        Text {
            id: labelHint
            objectName: "labelHint"
            width: parent.width
            text: hostComponent.hintText
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 14
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            id: btnCode
            objectName: "btnCode"
            visible: false
            enabled: !hostComponent.isConfirming
            opacity: enabled ? 1 : 0.5
            width: Math.max(140, labelConfirm.implicitWidth + 40)
            height: 40
            radius: 10
            color: tapCode.pressed ? Qt.lighter(skin.buttonColor, 1.3) : skin.buttonColor
            Accessible.role: Accessible.Button
            Accessible.name: labelConfirm.text
            Accessible.onPressAction: hostComponent.HandleButtonCodeClick()
            Text {
                id: labelConfirm
                anchors.centerIn: parent
                text: hostComponent.confirmLabel
                color: skin.buttonTextColor
                font.family: skin.family
                font.pixelSize: 16
                font.bold: true
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            TapHandler { id: tapCode; onTapped: hostComponent.HandleButtonCodeClick() }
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
