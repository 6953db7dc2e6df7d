import QtQuick
import Tavlo.Viewer

// Intro (picture, text, button), one question at a time (picture, question, up to four boxes,
// button), and the result (sentence, score in per cent with a bar, picture).
Item {
    id: skin
    property QuizControl hostComponent
    property AppSettings appSettings
    implicitHeight: column.implicitHeight + 2 * column.y
    state: skin.hostComponent.skinState

    readonly property color textColor: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
    readonly property color accent: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color accentText: skin.appSettings ? skin.appSettings.titleButtonFontQColor : "#ffffff"

    Column {
        id: column
        x: 16
        y: 12
        width: skin.width - 2 * x
        spacing: 14

        ImageControl {
            id: introImage
            objectName: "introImage"
            visible: false
            width: parent.width
            imageData: skin.hostComponent.introImageData
        }
        TextComponent {
            id: introText
            objectName: "introText"
            visible: false
            width: parent.width
            text: skin.hostComponent.introText
            isTLF: skin.hostComponent.introTextIsTLF
        }

        Column {
            id: grpImage
            objectName: "grpImage"
            width: parent.width
        }
        Text {
            id: labelQuestion
            objectName: "labelQuestion"
            visible: false
            width: parent.width
            text: skin.hostComponent.question
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            id: answers
            visible: false
            width: parent.width
            spacing: 8
            QuizCheckBox {
                id: chkAnswer1
                objectName: "chkAnswer1"
                width: parent.width
                visible: skin.hostComponent.answerCount > 0
                label: skin.hostComponent.answer1
                selected: skin.hostComponent.ticked[0]
                onClicked: skin.hostComponent.ToggleAnswer(0)
                Accessible.role: Accessible.CheckBox
                Accessible.name: label
                Accessible.checkable: true
                Accessible.checked: selected
            }
            QuizCheckBox {
                id: chkAnswer2
                objectName: "chkAnswer2"
                width: parent.width
                visible: skin.hostComponent.answerCount > 1
                label: skin.hostComponent.answer2
                selected: skin.hostComponent.ticked[1]
                onClicked: skin.hostComponent.ToggleAnswer(1)
                Accessible.role: Accessible.CheckBox
                Accessible.name: label
                Accessible.checkable: true
                Accessible.checked: selected
            }
            QuizCheckBox {
                id: chkAnswer3
                objectName: "chkAnswer3"
                width: parent.width
                visible: skin.hostComponent.answerCount > 2
                label: skin.hostComponent.answer3
                selected: skin.hostComponent.ticked[2]
                onClicked: skin.hostComponent.ToggleAnswer(2)
                Accessible.role: Accessible.CheckBox
                Accessible.name: label
                Accessible.checkable: true
                Accessible.checked: selected
            }
            QuizCheckBox {
                id: chkAnswer4
                objectName: "chkAnswer4"
                width: parent.width
                visible: skin.hostComponent.answerCount > 3
                label: skin.hostComponent.answer4
                selected: skin.hostComponent.ticked[3]
                onClicked: skin.hostComponent.ToggleAnswer(3)
                Accessible.role: Accessible.CheckBox
                Accessible.name: label
                Accessible.checkable: true
                Accessible.checked: selected
            }
        }

        Text {
            id: labelResult
            objectName: "labelResult"
            visible: false
            width: parent.width
            text: skin.hostComponent.result
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 20
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: score
            objectName: "score"
            visible: false
            width: parent.width
            height: 64
            Text {
                id: labelPercentage
                objectName: "labelPercentage"
                anchors.horizontalCenter: parent.horizontalCenter
                text: skin.hostComponent.resultPercentage + " %"
                color: skin.textColor
                font.family: skin.family
                font.pixelSize: 30
                font.bold: true
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                id: bar
                anchors.bottom: parent.bottom
                width: parent.width
                height: 12
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.2)
                Rectangle {
                    width: parent.width * skin.hostComponent.resultPercentage / 100
                    height: parent.height
                    radius: parent.radius
                    color: skin.accent
                }
            }
        }
        ImageControl {
            id: resultImage
            objectName: "resultImage"
            visible: false
            width: parent.width
            imageData: skin.hostComponent.resultImageData
        }

        Rectangle {
            id: btnNext
            objectName: "btnNext"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(160, labelNext.implicitWidth + 48)
            height: 48
            radius: 12
            color: skin.accent
            opacity: nextArea.pressed ? 0.7 : 1
            border.width: 1
            border.color: Qt.darker(skin.accent, 1.25)
            Accessible.role: Accessible.Button
            Accessible.name: skin.hostComponent.buttonLabel !== "" ? skin.hostComponent.buttonLabel : "»"
            Text {
                id: labelNext
                anchors.centerIn: parent
                text: skin.hostComponent.buttonLabel !== "" ? skin.hostComponent.buttonLabel : "»"
                color: skin.accentText
                font.family: skin.family
                font.pixelSize: 18
                font.bold: true
                textFormat: Text.PlainText
            }
            MouseArea {
                id: nextArea
                anchors.fill: parent
                onClicked: skin.hostComponent.onNextClick()
            }
        }
    }

    states: [
        State {
            name: "intro"
            PropertyChanges { target: introImage; visible: skin.hostComponent.introImageData !== "" }
            PropertyChanges { target: introText; visible: true }
        },
        State {
            name: "question"
            PropertyChanges { target: labelQuestion; visible: true }
            PropertyChanges { target: answers; visible: true }
        },
        State {
            name: "results"
            PropertyChanges { target: labelResult; visible: true }
            PropertyChanges { target: score; visible: true }
            PropertyChanges { target: resultImage; visible: skin.hostComponent.resultImageData !== "" }
            PropertyChanges { target: btnNext; visible: false }
        }
    ]
}
