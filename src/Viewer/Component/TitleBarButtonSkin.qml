import QtQuick
import Tavlo.Viewer

// A rounded face in the client's button colour with a back chevron and an optional label.
Item {
    id: skin
    property TitleBarButton hostComponent
    property AppSettings appSettings
    property AppStrings appStrings
    implicitWidth: Math.max(46, skin.hostComponent.label !== "" ? labelDisplay.implicitWidth + 40 : 0)
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: skin.hostComponent.label !== "" ? skin.hostComponent.label
                     : skin.appStrings ? skin.appStrings.GetString("Label_TitleBar_Back") : ""
    state: skin.hostComponent.skinState

    readonly property color buttonColor: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color labelColor: skin.appSettings ? skin.appSettings.titleButtonFontQColor : "#ffffff"

    Rectangle {
        id: shadow
        objectName: "shadow"
        anchors { fill: parent; topMargin: 1; bottomMargin: -1 }
        radius: 10
        color: "#40000000"
    }
    Rectangle {
        id: fill
        objectName: "fill"
        anchors.fill: parent
        radius: 10
        color: skin.buttonColor
        gradient: Gradient {
            GradientStop { id: stop1; position: 0.0; color: Qt.lighter(skin.buttonColor, 1.25) }
            GradientStop { id: stop2; position: 1.0; color: skin.buttonColor }
        }
    }
    Rectangle {
        id: border
        objectName: "border"
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.darker(skin.buttonColor, 1.3)
    }
    Item {
        id: chevron
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 12
        height: 18
        Chevron { width: 12; height: 18; pointsLeft: true; color: skin.labelColor }
    }
    Text {
        id: labelDisplay
        objectName: "labelDisplay"
        visible: text !== ""
        anchors { left: chevron.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: skin.hostComponent.label
        color: skin.labelColor
        font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        font.pixelSize: 15
        font.bold: true
    }

    states: [
        State { name: "up" },
        State { name: "over" },
        State {
            name: "down"
            PropertyChanges { target: stop1; color: Qt.rgba(1, 1, 1, 0) }
            PropertyChanges { target: stop2; color: Qt.rgba(1, 1, 1, 0.5) }
            PropertyChanges { target: fill; color: "#ffffff" }
        },
        State { name: "disabled"; PropertyChanges { target: skin; opacity: 0.5 } }
    ]
}
