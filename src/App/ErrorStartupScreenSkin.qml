import QtQuick
import Tavlo.Dialogs

// The start-up image on the screen's background colour, the message below it and the buttons of
// the current form.
Item {
    id: skin
    property var hostComponent
    state: hostComponent.skinState

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: skin.hostComponent.backgroundQColor
    }
    Image {
        id: imageStartup
        objectName: "imageStartup"
        anchors.fill: parent
        source: skin.hostComponent.startupImage
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        id: panel
        objectName: "groupMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Math.round(skin.width * 0.06)
        height: column.implicitHeight + 48
        radius: 16
        color: "#ffffff"
        border.color: "#e3e7ed"

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 20

            Text {
                objectName: "labelMessage"
                width: parent.width
                text: skin.hostComponent.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: appSettings ? appSettings.fontFamily : "Arial"
                font.pixelSize: Math.max(16, Math.round(skin.width / 26))
                color: "#1f2933"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                MessageBoxButton {
                    id: btnRetry
                    objectName: "btnRetry"
                    visible: false
                    width: Math.min(170, (column.width - 12) / 2)
                    label: skin.hostComponent.retryLabel
                    emphasized: true
                    accentColor: "#2563eb"
                    onClicked: skin.hostComponent.onRetryClick()
                }
                MessageBoxButton {
                    id: btnExit
                    objectName: "btnExit"
                    visible: false
                    width: Math.min(170, (column.width - 12) / 2)
                    label: skin.hostComponent.exitLabel
                    onClicked: skin.hostComponent.onExitAppClick()
                }
                MessageBoxButton {
                    id: btnUpdate
                    objectName: "btnUpdate"
                    visible: false
                    width: Math.min(220, column.width)
                    label: skin.hostComponent.updateLabel
                    emphasized: true
                    accentColor: "#2563eb"
                    onClicked: skin.hostComponent.onUpdateClick()
                }
            }
        }
    }

    // One state per form; the two groups differ in their buttons.
    states: [
        State {
            name: "connectionFail"
            PropertyChanges { target: btnRetry; visible: true }
            PropertyChanges { target: btnExit; visible: true }
        },
        State {
            name: "connectionFail_iphone"
            PropertyChanges { target: btnRetry; visible: true }
        },
        State {
            name: "oldVersion"
            PropertyChanges { target: btnUpdate; visible: true }
        },
        State {
            name: "oldVersion_iphone"
            extend: "oldVersion"
        }
    ]
}
