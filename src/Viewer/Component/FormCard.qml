import QtQuick

// The light card a form sits on, so its inputs and texts read well over any background picture.
Item {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing
    property real padding: 16
    implicitHeight: column.implicitHeight + 2 * padding

    Rectangle {
        anchors { fill: parent; topMargin: 2; bottomMargin: -2 }
        radius: face.radius
        color: "#2e000000"
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 14
        color: "#f7f8f5"
        border.width: 1
        border.color: "#d9ded6"
    }
    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12
    }
}
