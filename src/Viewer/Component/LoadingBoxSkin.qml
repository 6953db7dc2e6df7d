import QtQuick
import Tavlo.Viewer

// A small rounded tile with a ring of dots that chase each other round.
Item {
    id: skin
    property LoadingBox hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState
    implicitWidth: groupContent.width * skin.hostComponent.contentScale
    implicitHeight: groupContent.height * skin.hostComponent.contentScale

    Item {
        id: groupContent
        objectName: "groupContent"
        width: 84
        height: 84

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "#ffffff"
            opacity: 0.94
            border.color: "#e3e7ed"
        }
        Item {
            id: loadingMovie
            objectName: "loadingMovie"
            anchors.centerIn: parent
            width: 44
            height: 44
            RotationAnimator on rotation { from: 0; to: 360; duration: 1100; loops: Animation.Infinite }

            Repeater {
                model: 8
                Rectangle {
                    required property int index
                    width: 8
                    height: 8
                    radius: 4
                    color: skin.appSettings ? skin.appSettings.titleBGQColor : "#2563eb"
                    opacity: 0.2 + index * 0.1
                    x: loadingMovie.width / 2 - 4 + 18 * Math.cos(index * Math.PI / 4)
                    y: loadingMovie.height / 2 - 4 + 18 * Math.sin(index * Math.PI / 4)
                }
            }
        }
    }

    states: [
        State { name: "normal" },
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.5 } },
        State { name: "closed"; PropertyChanges { target: groupContent; opacity: 0 } },
        State { name: "disabledAndClosed"; extend: "closed" }
    ]
    // Opening fades the whole box in (the host does it once its delay has passed); closing fades
    // out while the pop-up layer keeps the box drawn. Animators: they run on the render thread.
    transitions: Transition {
        to: "closed,disabledAndClosed"
        OpacityAnimator { target: groupContent; duration: skin.hostComponent.closeFadeMs }
    }
}
