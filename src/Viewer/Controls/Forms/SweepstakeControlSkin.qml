import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// Three pages on one card: the entry form, the terms, the thanks. The page scrolls inside the
// control, which fills the screen below the title bar.
Item {
    id: skin
    property SweepstakeControl hostComponent
    property AppSettings appSettings
    property AppStrings appStrings
    state: skin.hostComponent.skinState

    readonly property color accent: skin.appSettings ? skin.appSettings.titleBGQColor : "#2e6b3a"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
    readonly property color ink: "#1f2933"

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: pages.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        FormCard {
            id: pages
            x: 12
            y: 12
            width: scroller.width - 24
            height: implicitHeight

            // The entry form.
            Text {
                id: labelInputTitle
                objectName: "labelInputTitle"
                visible: skin.state === "input" && text !== ""
                width: parent.width
                text: skin.hostComponent.inputTitleText
                color: skin.accent
                font.family: skin.family
                font.pixelSize: 21
                font.bold: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: labelInputText
                visible: skin.state === "input" && text !== ""
                width: parent.width
                text: skin.hostComponent.inputText
                color: skin.ink
                font.family: skin.family
                font.pixelSize: 15
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Column {
                id: groupInputs
                // Hidden, not emptied, on the terms page: the entry is sent from here.
                visible: skin.state === "input"
                width: parent.width
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 10
                    MobileTextInput { objectName: "txtFirstName"; width: (parent.width - 10) / 2; label: skin.appStrings.GetString("Label_Sweepstake_FirstName") }
                    MobileTextInput { objectName: "txtLastName"; width: (parent.width - 10) / 2; label: skin.appStrings.GetString("Label_Sweepstake_LastName") }
                }
                MobileTextInput { objectName: "txtStreet"; width: parent.width; label: skin.appStrings.GetString("Label_Sweepstake_Street") }
                Row {
                    width: parent.width
                    spacing: 10
                    MobileTextInput {
                        objectName: "txtZIP"
                        width: (parent.width - 10) * 0.35
                        label: skin.appStrings.GetString("Label_Sweepstake_ZIP")
                        inputMethodHints: Qt.ImhPreferNumbers
                    }
                    MobileTextInput { objectName: "txtCity"; width: (parent.width - 10) * 0.65; label: skin.appStrings.GetString("Label_Sweepstake_City") }
                }
                MobileTextInput {
                    objectName: "txtEmail"
                    width: parent.width
                    label: skin.appStrings.GetString("Label_Sweepstake_Email")
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                }
                Column {
                    objectName: "groupAnswer"
                    width: parent.width
                    MobileTextInput { objectName: "txtAnswer"; width: parent.width; label: skin.appStrings.GetString("Label_Sweepstake_Answer") }
                }
            }
            MessageBoxButton {
                objectName: "btnSend"
                visible: skin.state === "input"
                width: parent.width
                height: 48
                emphasized: true
                label: skin.appStrings.GetString("Label_Sweepstake_Send")
                onClicked: skin.hostComponent.HandleButtonSendClick()
                Accessible.role: Accessible.Button
                Accessible.name: label
            }

            // The terms.
            Text {
                id: labelTermsTitle
                visible: skin.state === "confirm"
                width: parent.width
                text: skin.appStrings.GetString("Label_Sweepstake_TermsTitle")
                color: skin.accent
                font.family: skin.family
                font.pixelSize: 19
                font.bold: true
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: labelTerms
                objectName: "labelTerms"
                visible: skin.state === "confirm"
                width: parent.width
                text: skin.hostComponent.confirmationText
                color: skin.ink
                font.family: skin.family
                font.pixelSize: 15
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                visible: skin.state === "confirm"
                width: parent.width
                spacing: 10
                MessageBoxButton {
                    objectName: "btnDenyTerms"
                    width: (parent.width - 10) / 2
                    height: 48
                    label: skin.appStrings.GetString("Label_Sweepstake_DenyTerms")
                    enabled: !skin.hostComponent.isSubmitting
                    onClicked: skin.hostComponent.HandleButtonDenyTermsClick()
                    Accessible.role: Accessible.Button
                    Accessible.name: label
                }
                MessageBoxButton {
                    objectName: "btnAcceptTerms"
                    width: (parent.width - 10) / 2
                    height: 48
                    emphasized: true
                    label: skin.appStrings.GetString("Label_Sweepstake_AcceptTerms")
                    enabled: !skin.hostComponent.isSubmitting
                    onClicked: skin.hostComponent.HandleButtonAcceptTermsClick()
                    Accessible.role: Accessible.Button
                    Accessible.name: label
                }
            }

            // The thanks.
            Text {
                id: labelFinishTitle
                objectName: "labelFinishTitle"
                visible: skin.state === "finish"
                width: parent.width
                text: skin.hostComponent.finishTitleText
                color: skin.accent
                font.family: skin.family
                font.pixelSize: 21
                font.bold: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: labelFinishText
                visible: skin.state === "finish"
                width: parent.width
                text: skin.hostComponent.finishText
                color: skin.ink
                font.family: skin.family
                font.pixelSize: 15
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    states: [
        State { name: "input" },
        State { name: "confirm"; PropertyChanges { target: scroller; contentY: 0 } },
        State { name: "finish"; PropertyChanges { target: scroller; contentY: 0 } }
    ]
}
