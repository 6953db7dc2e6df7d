import QtQuick

// The vertical scroller of a content screen: made by the screen in C++, compiled with the skins.
// Its ends behave as the device's own lists do: on the iPhone the content is pulled past an end and
// springs back; on Android it stops at the end and a glow in the app's colour grows with the pull.
Flickable {
    id: scroller
    // "spring" or "glow", and the glow's colour: set by the screen for the device it runs on.
    property string edgeEffect: "glow"
    property color glowColor: "#2563eb"
    readonly property bool springs: edgeEffect === "spring"

    clip: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    boundsMovement: springs ? Flickable.FollowBoundsBehavior : Flickable.StopAtBounds
    pixelAligned: true

    // Half an ellipse over the edge, strongest along it and fading into the screen.
    component EdgeGlow: Rectangle {
        // Pulled this far past its edge (layout units, positive).
        property real pull: 0
        // The ellipse's height on screen.
        readonly property real reach: Math.min(scroller.height / 4, 24 + pull * 0.5)
        width: scroller.width * 1.3
        height: width
        radius: width / 2
        x: -scroller.width * 0.15
        z: 1
        opacity: Math.min(0.45, pull / 120)
        transform: Scale { origin.y: height / 2; yScale: reach / height }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(scroller.glowColor.r, scroller.glowColor.g, scroller.glowColor.b, 0) }
            GradientStop { position: 0.5; color: scroller.glowColor }
            GradientStop { position: 1; color: Qt.rgba(scroller.glowColor.r, scroller.glowColor.g, scroller.glowColor.b, 0) }
        }
    }
    // Made only while the list is pulled past an end, so a screen pays nothing for them until then.
    Loader {
        parent: scroller // over the content, not in it: it stays at the edge
        z: 1
        active: !scroller.springs && scroller.verticalOvershoot < 0
        sourceComponent: EdgeGlow {
            objectName: "glowTop"
            pull: Math.max(0, -scroller.verticalOvershoot)
            y: -height / 2
        }
    }
    Loader {
        parent: scroller // over the content, not in it: it stays at the edge
        z: 1
        active: !scroller.springs && scroller.verticalOvershoot > 0
        sourceComponent: EdgeGlow {
            objectName: "glowBottom"
            pull: Math.max(0, scroller.verticalOvershoot)
            y: scroller.height - height / 2
        }
    }
}
