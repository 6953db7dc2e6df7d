import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// The address field and the two buttons, sign in first, on one card.
Item {
    id: skin
    property NewsletterControl hostComponent
    property AppStrings appStrings
    implicitHeight: card.implicitHeight + 24

    FormCard {
        id: card
        x: 12
        y: 12
        width: skin.width - 24

        MobileTextInput {
            objectName: "txtEmail"
            width: parent.width
            label: skin.appStrings.GetString("Label_Newsletter_Email")
            placeholder: skin.appStrings.GetString("Label_Newsletter_EmailPlaceholder")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onAccepted: skin.hostComponent.HandleButtonSignInClick()
        }
        Row {
            width: parent.width
            spacing: 10
            MessageBoxButton {
                objectName: "btnSignIn"
                width: (parent.width - 10) / 2
                height: 48
                emphasized: true
                label: skin.appStrings.GetString("Label_Newsletter_SignIn")
                enabled: !skin.hostComponent.isSubmitting
                onClicked: skin.hostComponent.HandleButtonSignInClick()
                Accessible.role: Accessible.Button
                Accessible.name: label
            }
            MessageBoxButton {
                objectName: "btnSignOut"
                width: (parent.width - 10) / 2
                height: 48
                label: skin.appStrings.GetString("Label_Newsletter_SignOut")
                enabled: !skin.hostComponent.isSubmitting
                onClicked: skin.hostComponent.HandleButtonSignOutClick()
                Accessible.role: Accessible.Button
                Accessible.name: label
            }
        }
    }
}
