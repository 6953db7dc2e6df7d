import QtQuick

// Reads its host and the skins' shared objects through typed properties of its root only.
Item {
    id: root
    property Item hostComponent
    property QtObject appSettings
    property QtObject probeSettings
    readonly property string hostState: root.hostComponent ? root.hostComponent.skinState : ""
}
