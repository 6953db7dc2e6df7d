import QtQuick

// The plain title area: the title, and a back button below the main menu.
Item {
    id: skin
    implicitHeight: appSettings.titleBarControlHeight
    state: hostComponent.skinState

    Rectangle {
        anchors.fill: parent
        color: appSettings.titleBGQColor
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "#000000"
        opacity: 0.18
    }

    Rectangle {
        id: buttonBack
        objectName: "buttonBack"
        visible: hostComponent.hasBackButton
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        radius: 20
        antialiasing: true
        color: appSettings.titleButtonBGQColor
        opacity: backArea.pressed ? 0.7 : 1

        // A chevron drawn from two bars, crisp at every scale.
        Item {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -2
            width: 14
            height: 20
            Rectangle {
                x: 3; y: 5; width: 12; height: 3; radius: 1.5
                color: appSettings.titleButtonFontQColor
                rotation: -45
                antialiasing: true
            }
            Rectangle {
                x: 3; y: 12; width: 12; height: 3; radius: 1.5
                color: appSettings.titleButtonFontQColor
                rotation: 45
                antialiasing: true
            }
        }
        MouseArea {
            id: backArea
            anchors.fill: parent
            anchors.margins: -8
            onClicked: hostComponent.BackButtonClick()
        }
    }

    Text {
        id: labelTitle
        objectName: "labelTitle"
        anchors {
            left: parent.left; right: parent.right
            leftMargin: 60; rightMargin: 60
            verticalCenter: parent.verticalCenter
        }
        text: hostComponent.title
        color: appSettings.titleFontQColor
        font.family: appSettings.fontFamily
        font.pixelSize: 20
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    states: [
        State { name: "normal" },
        State {
            name: "mainmenu"
            PropertyChanges { target: labelTitle; font.pixelSize: 24 }
        }
    ]
}
