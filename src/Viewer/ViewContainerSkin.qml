import QtQuick

// Back to front: the view background colour, the background image, the current screen.
Item {
    id: skin
    state: hostComponent.skinState

    Rectangle {
        anchors.fill: parent
        color: appSettings.viewBGQColor
    }
    Item {
        objectName: "groupBackgroundImage"
        anchors.fill: parent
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
