import QtQuick

// Back to front: the view background colour, the background image, the current screen.
Item {
    id: skin
    state: hostComponent.skinState

    // The background: a screen that slides over another carries a picture of it along.
    Item {
        objectName: "groupBackground"
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: appSettings.viewBGQColor
        }
        Item {
            objectName: "groupBackgroundImage"
            anchors.fill: parent
            clip: true // the background picture covers it and may reach past its sides
        }
    }
    Item {
        objectName: "groupContainer"
        anchors.fill: parent
    }

    states: [
        State { name: "disabled" },
        State { name: "normal" }
    ]
}
