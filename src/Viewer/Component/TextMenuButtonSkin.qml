import QtQuick
import Tavlo.Viewer

// A menu entry with a second line, as a rounded card in the client's button colour: icon, label, info, next-arrow.
Item {
    id: skin
    property TextMenuButton hostComponent
    property AppSettings appSettings
    implicitHeight: Math.max(82, labels.implicitHeight + 30)
    Accessible.role: Accessible.Button
    Accessible.name: skin.hostComponent.text
    // The two smaller lines, as one (a plain expression: compiled ahead of time, unlike a script).
    Accessible.description: skin.hostComponent.info !== "" && skin.hostComponent.text2 !== ""
                            ? skin.hostComponent.info + ", " + skin.hostComponent.text2
                            : skin.hostComponent.info + skin.hostComponent.text2

    readonly property color baseColor: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color textColor: skin.appSettings ? skin.appSettings.titleButtonFontQColor : "#ffffff"
    readonly property color iconColor: skin.appSettings ? skin.appSettings.iconQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"

    // Shades are drawn by the colour's alpha rather than an item's opacity, here and below: under
    // the software renderer, opacity sends fills and text off their fast paths.
    Rectangle {
        id: shadow
        anchors { fill: face; topMargin: 2; bottomMargin: -2 }
        radius: face.radius
        color: "#38000000"
    }
    Rectangle {
        id: backdrop
        anchors.fill: face
        radius: face.radius
        color: Qt.darker(skin.baseColor, 1.6)
    }
    Rectangle {
        id: face
        objectName: "face"
        // Placed by bindings rather than anchors, here and below: anchors take effect only as each
        // item completes, so the texts would be laid out at passing widths several times over.
        x: 12
        y: 5
        width: skin.width - 12 - 12
        height: skin.height - 5 - 5
        radius: 12
        border.width: 1
        border.color: Qt.darker(skin.baseColor, 1.25)
        gradient: Gradient {
            GradientStop { id: ge1; position: 0.0; color: Qt.lighter(skin.baseColor, 1.28) }
            GradientStop { id: ge2; position: 0.48; color: Qt.lighter(skin.baseColor, 1.08) }
            GradientStop { id: ge3; position: 0.52; color: skin.baseColor }
            GradientStop { id: ge4; position: 1.0; color: Qt.darker(skin.baseColor, 1.12) }
        }
        // Pressed and hovered: the face dims (a binding, not states: a menu has many buttons).
        opacity: skin.hostComponent.skinState === "over" || skin.hostComponent.skinState === "down" ? 0.7 : 1
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    // The icon and its mask are made only for a button that has an icon: a long menu of plain
    // entries pays for no pictures.
    Loader {
        id: icon
        active: skin.hostComponent.hasIcon
        x: face.x + 10
        anchors.verticalCenter: face.verticalCenter
        width: 46
        height: 46
        sourceComponent: Rectangle {
            objectName: "iconMask"
            radius: 10
            color: Qt.rgba(skin.iconColor.r, skin.iconColor.g, skin.iconColor.b, skin.iconColor.a * 0.2)
        }
    }
    Loader {
        active: skin.hostComponent.hasIcon
        anchors.centerIn: icon
        width: 40
        height: 40
        sourceComponent: ImageControl {
            objectName: "imageIcon"
            imageData: skin.hostComponent.iconData
            imageURL: skin.hostComponent.iconURL
        }
    }

    Column {
        id: labels
        x: skin.hostComponent.hasIcon ? icon.x + icon.width + 12 : face.x + 16
        width: arrowNext.x - 10 - x
        anchors.verticalCenter: face.verticalCenter
        spacing: 2
        // The info sits at the end of the label's line; the second line runs below both.
        Text {
            id: labelText
            objectName: "labelText"
            width: parent.width - (skin.hostComponent.info !== "" ? labelInfo.width + 10 : 0)
            text: skin.hostComponent.text
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 17
            font.bold: true
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            style: Text.Raised
            styleColor: "#33000000"
        }
        Text {
            id: labelText2
            objectName: "labelText2"
            visible: text !== ""
            width: parent.width
            text: skin.hostComponent.text2
            color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.88)
            font.family: skin.family
            font.pixelSize: 14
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
        x: arrowNext.x - 10 - width
        y: labels.y + labelText.y + (labelText.height - height) / 2
        width: Math.min(implicitWidth, face.width * 0.3)
        text: skin.hostComponent.info
        color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.85)
        font.family: skin.family
        font.pixelSize: 13
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    // The built-in next-arrow: a chevron of two bars, crisp at every scale.
    Item {
        id: arrowNext
        objectName: "arrowNext"
        visible: skin.hostComponent.isNavigationEnabled
        x: face.x + face.width - 14 - width
        anchors.verticalCenter: face.verticalCenter
        width: skin.hostComponent.isNavigationEnabled ? 12 : 0
        height: 18
        Chevron { x: -1; width: 12; height: 18; color: skin.textColor }
    }
}
