import QtQuick
import Tavlo.Viewer

// The contact block: a card in the client's colours with one line per part that has a value.
Item {
    id: skin
    property ContactControl hostComponent
    property AppSettings appSettings
    implicitHeight: card.height + 16

    Rectangle {
        id: card
        x: 12
        y: 8
        width: skin.width - 24
        height: column.implicitHeight + 16
        radius: 12
        color: Qt.rgba(skin.appSettings.titleButtonBGQColor.r, skin.appSettings.titleButtonBGQColor.g, skin.appSettings.titleButtonBGQColor.b, skin.appSettings.titleButtonBGQColor.a * 0.18)
    }
    Column {
        id: column
        x: 0
        y: card.y + 8
        width: skin.width

        ContactCaptionRow {
            objectName: "labelAddress"
            width: parent.width
            visible: skin.hostComponent.showAddress
            caption: skin.hostComponent.captionAddress
            value: skin.hostComponent.textAddress
        }
        PhoneNumberControl {
            objectName: "phoneNumber"
            width: parent.width
            visible: skin.hostComponent.showPhoneNumber
            phoneNumber: skin.hostComponent.textPhoneNumber
            fontSize: 17
        }
        ContactCaptionRow {
            objectName: "labelFax"
            width: parent.width
            visible: skin.hostComponent.showFax
            caption: skin.hostComponent.captionFax
            value: skin.hostComponent.textFax
        }
        EmailAddressControl {
            objectName: "emailAddress"
            width: parent.width
            visible: skin.hostComponent.showEmailAddress
            emailAddress: skin.hostComponent.textEmailAddress
            fontSize: 17
        }
        Item {
            objectName: "website"
            width: parent.width
            height: visible ? Math.max(labelWebsite.implicitHeight, webLink.implicitHeight) + 12 : 0
            visible: skin.hostComponent.showWebsiteUrl
            Text {
                id: labelWebsite
                x: 18
                y: 8
                width: visible ? 84 : 0
                visible: skin.hostComponent.captionWebsiteUrl !== ""
                text: skin.hostComponent.captionWebsiteUrl
                color: Qt.rgba(skin.appSettings.fontQColor.r, skin.appSettings.fontQColor.g, skin.appSettings.fontQColor.b, skin.appSettings.fontQColor.a * 0.7)
                font.family: skin.appSettings.fontFamily
                font.pixelSize: 14
                elide: Text.ElideRight
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            WebLink {
                id: webLink
                objectName: "webLink"
                anchors { left: labelWebsite.right; leftMargin: labelWebsite.visible ? 8 : 0; right: parent.right; rightMargin: 18 }
                y: 6
                webUrl: skin.hostComponent.textWebsiteUrl
                contentEventHandler: skin.hostComponent.contentEventHandler
            }
        }
        Text {
            objectName: "labelText"
            x: 18
            width: parent.width - 36
            topPadding: 8
            bottomPadding: 6
            visible: skin.hostComponent.showText
            text: skin.hostComponent.textText
            color: skin.appSettings.fontQColor
            font.family: skin.appSettings.fontFamily
            font.pixelSize: 15
            font.italic: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
