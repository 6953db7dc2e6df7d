import QtQuick
import Tavlo.Viewer
import Tavlo.Dialogs

// What a control shows when the service could not fill in its data: a short text and a retry
// button.
Column {
    id: panel
    property string text
    property string retryText
    property color textColor: "#ffffff"
    property string fontFamily: "Arial"
    signal retry()
    spacing: 16

    Text {
        objectName: "labelUnavailable"
        width: parent.width
        text: panel.text
        color: panel.textColor
        font.family: panel.fontFamily
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MessageBoxButton {
        objectName: "btnRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 200)
        height: 48
        emphasized: true
        label: panel.retryText
        onClicked: panel.retry()
        Accessible.role: Accessible.Button
        Accessible.name: label
    }
}
