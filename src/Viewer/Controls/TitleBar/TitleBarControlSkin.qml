import QtQuick
import Tavlo.Viewer

// The bar: back button, title and icon below the main menu; a centred, larger title on it, with a
// title image or an animated one. Always exactly the client's title bar height.
Item {
    id: skin
    property TitleBarControl hostComponent
    property AppSettings appSettings
    implicitHeight: skin.appSettings ? skin.appSettings.titleBarControlHeight : 60
    state: skin.hostComponent.skinState

    readonly property color barColor: skin.appSettings ? skin.appSettings.titleBGQColor : "#728ba9"
    readonly property color titleColor: skin.appSettings ? skin.appSettings.titleFontQColor : "#ffffff"
    // What the states show, read from the host's state rather than from the parts' visibility: the
    // layout then stays put while the screen is hidden in the view cache. Read from the host, not
    // from this item's `state`: that binding is the last to run when the skin is made, and the title
    // would first be laid out (and its font loaded) at the sub-screen size.
    readonly property bool onMainMenu: skin.hostComponent.skinState.indexOf("mainmenu") === 0
    // White text over a picture: on the main menu's title images.
    readonly property bool titleOverPicture: skin.hostComponent.skinState === "mainmenuSingleImage"
                                             || skin.hostComponent.skinState === "mainmenuAnimatedImage"

    Item {
        id: outer
        objectName: "outer"
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: skin.barColor }
                GradientStop { position: 0.45; color: skin.barColor }
                GradientStop { position: 1.0; color: Qt.darker(skin.barColor, 1.14) }
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: "#40ffffff"
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: "#4c000000"
        }

        // Title pictures are banners across the bar, fetched at its width. On the main menu their
        // middle band shows behind the title, under a shade that keeps white text readable; on
        // sub-screens the picture is the title: it sits in front of the title group, beside the back
        // button, which stays on top.
        Item {
            id: titleImageArea
            anchors.fill: parent
            anchors.leftMargin: skin.state === "titleImage" ? buttonBack.x + buttonBack.width + 8 : 0
            z: skin.state === "titleImage" ? 2 : 0
            clip: true

            ImageControl {
                id: imageTitle
                objectName: "imageTitle"
                visible: false
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                imageData: skin.hostComponent.imageData
                Accessible.role: Accessible.Graphic
                Accessible.name: skin.hostComponent.title
            }
            Loader {
                id: animImageTitleLoader
                anchors.fill: parent
                active: false
                sourceComponent: AnimatedImageControl {
                    objectName: "animImageTitle"
                    Accessible.role: Accessible.Graphic
                    Accessible.name: skin.hostComponent.title
                    animationInterval: skin.hostComponent.hasAnimationInterval ? skin.hostComponent.animationInterval : 6000
                    imagesString: skin.hostComponent.imagesString
                }
            }
        }
        Rectangle {
            id: shade
            anchors.fill: parent
            z: 1
            visible: skin.titleOverPicture
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#33000000" }
                GradientStop { position: 1.0; color: "#80000000" }
            }
        }

        TitleBarButton {
            id: buttonBack
            objectName: "buttonBack"
            z: 3
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            onClicked: skin.hostComponent.BackButtonClick()
        }

        Item {
            id: grpTitle
            objectName: "grpTitle"
            anchors.fill: parent
            z: 1
            // The room right of the back button (or the whole bar on the main menu); the title is
            // centred on the bar while it fits beside the button, else it starts right after it.
            readonly property real roomLeft: skin.onMainMenu ? 12 : buttonBack.x + buttonBack.width + 10
            readonly property real roomRight: width - 12

            Row {
                id: row
                anchors.verticalCenter: parent.verticalCenter
                x: Math.max(grpTitle.roomLeft, Math.min((grpTitle.width - width) / 2, grpTitle.roomRight - width))
                spacing: 8
                Text {
                    id: labelTitle
                    objectName: "labelTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    // Long titles shrink a little before they are cut.
                    width: Math.min(implicitWidth, grpTitle.roomRight - grpTitle.roomLeft
                                    - (!skin.onMainMenu && skin.hostComponent.iconData !== "" ? imageIcon.width + row.spacing : 0))
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 16
                    text: skin.hostComponent.title
                    color: skin.titleColor
                    font.family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
                    // Larger on the main menu; bound, not set by the state, so it is laid out once.
                    font.pixelSize: skin.onMainMenu ? 30 : 21
                    font.bold: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    // A dark edge keeps white text readable over a light picture.
                    style: skin.titleOverPicture ? Text.Outline : Text.Raised
                    styleColor: skin.titleOverPicture ? "#59000000" : "#40000000"
                }
                ImageControl {
                    id: imageIcon
                    objectName: "imageIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: skin.hostComponent.iconData !== ""
                    width: 30
                    height: 30
                    imageData: skin.hostComponent.iconData
                }
            }
        }

    }

    states: [
        State { name: "normal" },
        State { name: "disabled" },
        State {
            name: "titleImage"
            PropertyChanges { target: imageTitle; visible: true }
        },
        State {
            name: "mainmenuNoImage"
            PropertyChanges { target: buttonBack; visible: false }
            PropertyChanges { target: imageIcon; visible: false }
        },
        State {
            name: "mainmenuSingleImage"
            extend: "mainmenuNoImage"
            PropertyChanges { target: imageTitle; visible: true }
        },
        State {
            name: "mainmenuAnimatedImage"
            extend: "mainmenuNoImage"
            PropertyChanges { target: animImageTitleLoader; active: true }
        }
    ]
}
