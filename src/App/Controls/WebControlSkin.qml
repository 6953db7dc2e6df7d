import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// The navigation bar on top; the native view covers the rest of the control (it is laid over the
// window, not drawn here). The error panel takes the page's place when a page fails.
Item {
    id: skin
    state: hostComponent.skinState

    readonly property color barColor: appSettings ? appSettings.titleBGQColor : "#2d4a2b"
    readonly property color barFontColor: appSettings ? appSettings.titleFontQColor : "#ffffff"

    Rectangle {
        id: navigationBar
        objectName: "navigationBar"
        width: skin.width
        height: hostComponent.navigationBarHeight
        color: Qt.darker(skin.barColor, 1.15)

        Row {
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            IconButton {
                id: btnBack
                objectName: "btnBack"
                width: 40
                height: 40
                iconSource: "qrc:/tavlo/app/icons/back.svg"
                enabled: hostComponent.canGoBack
                onClicked: hostComponent.HandleClickBack()
                Accessible.role: Accessible.Button
                Accessible.name: appStrings.GetString("Label_Web_Back")
                Accessible.onPressAction: hostComponent.HandleClickBack()
            }
            IconButton {
                id: btnForth
                objectName: "btnForth"
                width: 40
                height: 40
                iconSource: "qrc:/tavlo/app/icons/next.svg"
                enabled: hostComponent.canGoForward
                onClicked: hostComponent.HandleClickForth()
                Accessible.role: Accessible.Button
                Accessible.name: appStrings.GetString("Label_Web_Forward")
                Accessible.onPressAction: hostComponent.HandleClickForth()
            }
        }
        Image {
            id: loadingIndicator
            objectName: "loadingIndicator"
            anchors { right: btnBrowser.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: 26
            height: 26
            sourceSize: Qt.size(52, 52)
            source: "qrc:/tavlo/app/icons/LoadingCircle.svg"
            visible: hostComponent.showLoading
            Accessible.role: Accessible.Animation
            Accessible.name: appStrings.GetString("Label_Web_Loading")
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: loadingIndicator.visible
            }
        }
        IconButton {
            id: btnBrowser
            objectName: "btnBrowser"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            iconSource: "qrc:/tavlo/app/icons/Browser.svg"
            enabled: hostComponent.webURL !== ""
            onClicked: hostComponent.HandleClickBrowser()
            Accessible.role: Accessible.Button
            Accessible.name: appStrings.GetString("Label_Web_OpenInBrowser")
            Accessible.onPressAction: hostComponent.HandleClickBrowser()
        }
    }

    Column {
        id: errorPanel
        objectName: "errorPanel"
        visible: false
        x: 24
        y: navigationBar.height + 28
        width: skin.width - 2 * x
        spacing: 14

        TextComponent {
            objectName: "textError"
            width: parent.width
            text: hostComponent.errorText
            Accessible.role: Accessible.StaticText
            Accessible.name: hostComponent.errorText
        }
        WebLink {
            objectName: "linkPage"
            width: parent.width
            webUrl: hostComponent.webURL
        }
        MessageBoxButton {
            id: btnRetry
            objectName: "btnRetry"
            width: Math.min(parent.width, 220)
            height: 44
            label: hostComponent.retryLabel
            emphasized: true
            onClicked: hostComponent.InitWebView()
            Accessible.role: Accessible.Button
            Accessible.name: hostComponent.retryLabel
            Accessible.onPressAction: hostComponent.InitWebView()
        }
    }

    states: [
        State { name: "webview" },
        State {
            name: "error"
            PropertyChanges { target: errorPanel; visible: true }
            PropertyChanges { target: loadingIndicator; visible: false }
        }
    ]
}
