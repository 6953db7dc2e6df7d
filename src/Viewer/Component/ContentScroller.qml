import QtQuick

// The vertical scroller of a content screen: made by the screen in C++, compiled with the skins.
Flickable {
    clip: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    pixelAligned: true
}
