import QtQuick

// The news items one under the other, each a menu button.
Item {
    id: skin
    implicitHeight: vGroup.implicitHeight + 2 * vGroup.y

    Column {
        id: vGroup
        objectName: "vGroup"
        y: 6
        width: skin.width
        spacing: 2
    }
}
