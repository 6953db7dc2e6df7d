import QtQuick
import Tavlo.Viewer

// A plain panel with the status; the sign-in page covers the area "groupSignIn" while it is shown.
Item {
    id: skin
    property FacebookControl hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState

    // A card over the screen's background, in the manner of the other screens.
    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 36, labelStatus.implicitWidth + 80)
        height: labelStatus.implicitHeight + 44
        radius: 12
        color: "#59000000"
    }
    Text {
        id: labelStatus
        objectName: "labelStatus"
        anchors.centerIn: parent
        text: skin.hostComponent.statusText
        color: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
        font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
        font.pixelSize: 20
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        id: groupSignIn
        objectName: "groupSignIn"
        anchors.fill: parent
    }

    states: [
        State { name: "info_loading" },
        State { name: "info_wait" }
    ]
}
