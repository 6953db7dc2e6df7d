import QtQuick
import Tavlo.Viewer

// The bar: back button, title and icon below the main menu; a centred, larger title on it, with a
// title image or an animated one. Always exactly the client's title bar height.
Item {
    id: skin
    implicitHeight: appSettings ? appSettings.titleBarControlHeight : 60
    state: hostComponent.skinState

    readonly property color barColor: appSettings ? appSettings.titleBGQColor : "#728ba9"
    readonly property color titleColor: appSettings ? appSettings.titleFontQColor : "#ffffff"
    // What the states show, read from the state itself: the layout then stays put while the
    // screen is hidden in the view cache.
    readonly property bool onMainMenu: state.indexOf("mainmenu") === 0
    readonly property bool showsTitleImage: state === "titleImage" || state === "mainmenuSingleImage"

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
            color: "#ffffff"
            opacity: 0.25
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: "#000000"
            opacity: 0.3
        }

        // Title pictures are banners across the bar: fetched at its width, their middle band shown
        // behind the title, under a soft shade that keeps the title readable.
        Item {
            id: titleImageArea
            anchors.fill: parent
            clip: true

            ImageControl {
                id: imageTitle
                objectName: "imageTitle"
                visible: false
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                imageData: hostComponent.imageData
            }
            Loader {
                id: animImageTitleLoader
                anchors.fill: parent
                active: false
                sourceComponent: AnimatedImageControl {
                    objectName: "animImageTitle"
                    animationInterval: hostComponent.hasAnimationInterval ? hostComponent.animationInterval : 6000
                    imagesString: hostComponent.imagesString
                }
            }
        }
        Rectangle {
            id: shade
            anchors.fill: parent
            visible: skin.showsTitleImage || animImageTitleLoader.active
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#1a000000" }
                GradientStop { position: 1.0; color: "#66000000" }
            }
        }

        Item {
            id: grpTitle
            objectName: "grpTitle"
            anchors.fill: parent

            TitleBarButton {
                id: buttonBack
                objectName: "buttonBack"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                onClicked: hostComponent.BackButtonClick()
            }
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 8
                Text {
                    id: labelTitle
                    objectName: "labelTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    // Long titles shrink a little before they are cut.
                    width: Math.min(implicitWidth, skin.width - 2 * (!skin.onMainMenu ? buttonBack.width + 18 : 12)
                                    - (!skin.onMainMenu && hostComponent.iconData !== "" ? imageIcon.width + row.spacing : 0))
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 16
                    text: hostComponent.title
                    color: skin.titleColor
                    font.family: appSettings ? appSettings.fontFamily : "Arial"
                    // Larger on the main menu; bound, not set by the state, so it is laid out once.
                    font.pixelSize: skin.onMainMenu ? 30 : 21
                    font.bold: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    style: Text.Raised
                    styleColor: "#40000000"
                }
                ImageControl {
                    id: imageIcon
                    objectName: "imageIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: hostComponent.iconData !== ""
                    width: 30
                    height: 30
                    imageData: hostComponent.iconData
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
