import QtQuick
import Tavlo.Viewer

// The box, the hover picture over it, the tick while selected, and the answer beside them.
Item {
    id: skin
    property QuizCheckBox hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState
    implicitHeight: Math.max(36, labelDisplay.implicitHeight + 12)
    Accessible.role: Accessible.CheckBox
    Accessible.name: skin.hostComponent.label

    Item {
        id: box
        width: 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter
        Image {
            anchors.fill: parent
            source: "qrc:/tavlo/graphics/QuestionBox_up.svg"
            sourceSize: Qt.size(96, 96)
        }
        Image {
            id: hover
            anchors.fill: parent
            visible: false
            source: "qrc:/tavlo/graphics/QuestionBox_over.svg"
            sourceSize: Qt.size(96, 96)
        }
        Image {
            id: tick
            objectName: "tick"
            anchors.fill: parent
            visible: false
            source: "qrc:/tavlo/graphics/QuestionBox_down.svg"
            sourceSize: Qt.size(96, 96)
        }
    }
    Text {
        id: labelDisplay
        objectName: "labelDisplay"
        anchors { left: box.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
        text: skin.hostComponent.label
        color: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
        font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        font.pixelSize: 17
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    states: [
        State { name: "up" },
        State { name: "over"; PropertyChanges { target: hover; visible: true } },
        State { name: "down" },
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.5 } },
        State { name: "upAndSelected"; PropertyChanges { target: tick; visible: true } },
        State {
            name: "overAndSelected"
            PropertyChanges { target: hover; visible: true }
            PropertyChanges { target: tick; visible: true }
        },
        State { name: "downAndSelected"; PropertyChanges { target: tick; visible: true } },
        State {
            name: "disabledAndSelected"
            PropertyChanges { target: tick; visible: true }
            PropertyChanges { target: skin; opacity: 0.5 }
        }
    ]
}
