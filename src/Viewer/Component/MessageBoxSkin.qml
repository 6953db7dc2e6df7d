import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// A card with the message and the button set of the skin state. groupContent is laid out in layout
// units and scaled by the host; the card's width is the host's (80 % of the application).
Item {
    id: skin
    property MessageBox hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState
    implicitHeight: groupContent.implicitHeight * skin.hostComponent.contentScale

    Item {
        id: groupContent
        objectName: "groupContent"
        width: skin.width / skin.hostComponent.contentScale
        implicitHeight: column.implicitHeight + 40
        height: implicitHeight

        Rectangle {
            id: card
            anchors.fill: parent
            radius: 14
            color: "#ffffff"
            border.color: "#e3e7ed"
            ScaleAnimator on scale { from: 0.94; to: 1; duration: skin.hostComponent.openFadeMs; easing.type: Easing.OutCubic }
        }
        Column {
            id: column
            x: 20
            y: 22
            width: parent.width - 40
            spacing: 18

            Text {
                id: labelMessage
                objectName: "labelMessage"
                width: parent.width
                text: skin.hostComponent.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
                font.pixelSize: 17
                lineHeight: 1.15
                color: "#1f2933"
            }
            MessageBoxButton {
                id: btnOk
                objectName: "btnOk"
                visible: skin.hostComponent.buttons === "Ok"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 160)
                label: skin.hostComponent.okLabel
                emphasized: true
                onClicked: skin.hostComponent.onOk()
            }
            Row {
                id: groupYesNo
                objectName: "groupYesNo"
                visible: skin.hostComponent.buttons === "YesNo"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                MessageBoxButton {
                    objectName: "btnYes"
                    width: (column.width - 12) / 2
                    label: skin.hostComponent.yesLabel
                    emphasized: true
                    onClicked: skin.hostComponent.onYes()
                }
                MessageBoxButton {
                    objectName: "btnNo"
                    width: (column.width - 12) / 2
                    label: skin.hostComponent.noLabel
                    onClicked: skin.hostComponent.onNo()
                }
            }
        }
        // Opening: fade in and grow slightly (animators: they run on the render thread).
        OpacityAnimator on opacity { from: 0; to: 1; duration: skin.hostComponent.openFadeMs }
    }

    states: [
        State { name: "normal" },
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.5 } },
        State {
            name: "closed"
            PropertyChanges { target: groupContent; opacity: 0 }
            PropertyChanges { target: card; scale: 0.94 }
        },
        State { name: "disabledAndClosed"; extend: "closed" },
        // The button set shows through the bindings above, so it stays while the box fades out.
        State { name: "Ok" },
        State { name: "YesNo" }
    ]
    // Closing: fade out and shrink slightly, while the pop-up layer keeps the box drawn.
    transitions: Transition {
        to: "closed,disabledAndClosed"
        ParallelAnimation {
            OpacityAnimator { target: groupContent; duration: skin.hostComponent.closeFadeMs; easing.type: Easing.InCubic }
            ScaleAnimator { target: card; duration: skin.hostComponent.closeFadeMs; easing.type: Easing.InCubic }
        }
    }
}
