import QtQuick
import Tavlo.Viewer

// The caption and the number, tappable.
ContactLinkRow {}
