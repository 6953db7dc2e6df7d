import QtQuick
import Tavlo.Viewer

// A centred row of round-cornered buttons in the client's button colour, each a symbol over its name.
Item {
    id: skin
    property ShareBarControl hostComponent
    property AppSettings appSettings
    property AppStrings appStrings
    implicitHeight: row.visibleChildren.length > 0 ? row.height + 28 : 0

    readonly property color faceColor: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"
    readonly property color symbolColor: skin.appSettings ? skin.appSettings.titleButtonFontQColor : "#ffffff"
    readonly property color captionColor: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 22

        Column {
            id: btnFacebook
            objectName: "btnFacebook"
            visible: skin.hostComponent.isFacebookEnabled
            spacing: 5
            Accessible.role: Accessible.Button
            Accessible.name: captionFacebook.text
            Accessible.onPressAction: skin.hostComponent.HandleFacebookClick()

            Rectangle {
                width: 52; height: 52; radius: 12
                anchors.horizontalCenter: parent.horizontalCenter
                color: tapFacebook.pressed ? Qt.lighter(skin.faceColor, 1.3) : skin.faceColor
                border.color: Qt.darker(skin.faceColor, 1.3)
                Text {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 3
                    text: "f"
                    color: skin.symbolColor
                    font.family: skin.family
                    font.pixelSize: 36
                    font.bold: true
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                }
            }
            Text {
                id: captionFacebook
                anchors.horizontalCenter: parent.horizontalCenter
                text: skin.appStrings.GetString("Label_Share_Facebook")
                color: skin.captionColor
                font.family: skin.family
                font.pixelSize: 13
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            TapHandler { id: tapFacebook; onTapped: skin.hostComponent.HandleFacebookClick() }
        }

        Column {
            id: btnTwitter
            objectName: "btnTwitter"
            visible: skin.hostComponent.isTwitterEnabled
            spacing: 5
            Accessible.role: Accessible.Button
            Accessible.name: captionTwitter.text
            Accessible.onPressAction: skin.hostComponent.HandleTwitterClick()

            Rectangle {
                width: 52; height: 52; radius: 12
                anchors.horizontalCenter: parent.horizontalCenter
                color: tapTwitter.pressed ? Qt.lighter(skin.faceColor, 1.3) : skin.faceColor
                border.color: Qt.darker(skin.faceColor, 1.3)
                // A speech bubble with three dots: a short message.
                Rectangle {
                    id: bubble
                    x: 10; y: 12; width: 32; height: 22; radius: 7
                    color: skin.symbolColor
                }
                Rectangle {
                    x: 15; y: 29; width: 9; height: 9
                    rotation: 45
                    color: skin.symbolColor
                    antialiasing: true
                }
                Row {
                    anchors.centerIn: bubble
                    spacing: 4
                    Repeater {
                        model: 3
                        Rectangle { width: 4; height: 4; radius: 2; color: skin.faceColor }
                    }
                }
            }
            Text {
                id: captionTwitter
                anchors.horizontalCenter: parent.horizontalCenter
                text: skin.appStrings.GetString("Label_Share_Twitter")
                color: skin.captionColor
                font.family: skin.family
                font.pixelSize: 13
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            TapHandler { id: tapTwitter; onTapped: skin.hostComponent.HandleTwitterClick() }
        }

        Column {
            id: btnEmail
            objectName: "btnEmail"
            visible: skin.hostComponent.isEmailEnabled
            spacing: 5
            Accessible.role: Accessible.Button
            Accessible.name: captionEmail.text
            Accessible.onPressAction: skin.hostComponent.HandleEmailClick()

            Rectangle {
                width: 52; height: 52; radius: 12
                anchors.horizontalCenter: parent.horizontalCenter
                color: tapEmail.pressed ? Qt.lighter(skin.faceColor, 1.3) : skin.faceColor
                border.color: Qt.darker(skin.faceColor, 1.3)
                // An envelope: the outline and the two edges of its flap.
                Rectangle {
                    id: envelope
                    x: 10; y: 15; width: 32; height: 22; radius: 2
                    color: "transparent"
                    border.color: skin.symbolColor
                    border.width: 3
                    clip: true
                    Rectangle {
                        x: -2; y: 3; width: 21; height: 3
                        rotation: 33
                        transformOrigin: Item.Left
                        color: skin.symbolColor
                        antialiasing: true
                    }
                    Rectangle {
                        x: 34; y: 3; width: 21; height: 3
                        rotation: 147
                        transformOrigin: Item.Left
                        color: skin.symbolColor
                        antialiasing: true
                    }
                }
            }
            Text {
                id: captionEmail
                anchors.horizontalCenter: parent.horizontalCenter
                text: skin.appStrings.GetString("Label_Share_Email")
                color: skin.captionColor
                font.family: skin.family
                font.pixelSize: 13
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            TapHandler { id: tapEmail; onTapped: skin.hostComponent.HandleEmailClick() }
        }
    }
}
