import QtQuick
import Tavlo.Viewer

// The left part of a coupon ticket: a card in the client's button colour with a perforated right
// edge, the icon and three labels.
Item {
    id: skin
    property CouponListButton hostComponent
    property AppSettings appSettings
    state: skin.hostComponent.skinState
    implicitHeight: Math.max(74, labels.implicitHeight + 24)
    Accessible.role: Accessible.Button
    Accessible.name: skin.hostComponent.text
    Accessible.description: skin.hostComponent.info !== "" && skin.hostComponent.text2 !== ""
                            ? skin.hostComponent.info + ", " + skin.hostComponent.text2
                            : skin.hostComponent.info + skin.hostComponent.text2

    readonly property color baseColor: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color textColor: skin.appSettings ? skin.appSettings.titleButtonFontQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"

    Rectangle {
        id: stretch
        objectName: "stretch"
        anchors.fill: parent
        radius: 10
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.lighter(skin.baseColor, 1.22) }
            GradientStop { position: 1.0; color: Qt.darker(skin.baseColor, 1.08) }
        }
        border.width: 1
        border.color: Qt.darker(skin.baseColor, 1.3)
    }
    // The perforation: a dashed edge where the ticket tears.
    Column {
        id: perforation
        objectName: "perforation"
        anchors { right: parent.right; rightMargin: -1; verticalCenter: parent.verticalCenter }
        spacing: 5
        Repeater {
            model: Math.max(0, Math.floor((skin.height - 8) / 11))
            Rectangle { width: 3; height: 6; radius: 1.5; color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.55) }
        }
    }
    Rectangle {
        id: highlight
        anchors.fill: parent
        radius: stretch.radius
        color: "#ffffff"
        opacity: 0
    }
    ImageControl {
        id: imageIcon
        objectName: "imageIcon"
        visible: skin.hostComponent.hasIcon
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: skin.hostComponent.hasIcon ? 40 : 0
        height: 40
        imageData: skin.hostComponent.iconData
        imageURL: skin.hostComponent.iconURL
    }
    Column {
        id: labels
        anchors { left: imageIcon.right; leftMargin: skin.hostComponent.hasIcon ? 10 : 14; right: parent.right
                  rightMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            id: labelText
            objectName: "labelText"
            width: parent.width - (labelInfo.visible ? labelInfo.width + 8 : 0)
            text: skin.hostComponent.text
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 17
            font.bold: true
            // A long title takes a second line at its own size before it is cut.
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            id: labelText2
            objectName: "labelText2"
            visible: text !== ""
            width: parent.width
            text: skin.hostComponent.text2
            color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.88)
            font.family: skin.family
            font.pixelSize: 13
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    Text {
        id: labelInfo
        objectName: "labelInfo"
        visible: text !== ""
        anchors { right: parent.right; rightMargin: 14 }
        y: labels.y + labelText.y
        width: Math.min(implicitWidth, skin.width * 0.3)
        text: skin.hostComponent.info
        color: skin.textColor
        font.family: skin.family
        font.pixelSize: 14
        font.bold: true
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    states: [
        State { name: "up" },
        State { name: "over"; PropertyChanges { target: highlight; opacity: 0.3 } },
        State { name: "down"; PropertyChanges { target: highlight; opacity: 0.3 } },
        State { name: "disabled" }
    ]
}
