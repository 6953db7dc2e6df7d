import QtQuick
import Tavlo.Viewer

// The caption and the address, tappable.
ContactLinkRow {}
