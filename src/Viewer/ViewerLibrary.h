#pragma once
// Start-up of the viewer library: its QML types and the place of its skins.

namespace Tavlo::Viewer {

inline constexpr const char* SkinPrefix = "qrc:/qt/qml/Tavlo/Viewer/";

// Registers the viewer's QML types, adds its skins to the skin search path and hands skins the app
// settings as "appSettings". Call once, after the QML engine exists; calling again does nothing.
void InitializeViewerLibrary();

} // namespace Tavlo::Viewer
