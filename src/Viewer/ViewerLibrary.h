#pragma once
// Start-up of the viewer library: its QML types and the place of its skins.

namespace Tavlo::Viewer {

inline constexpr const char* SkinPrefix = "qrc:/qt/qml/Tavlo/Viewer/";

// Registers the viewer's QML types, adds its skins to the skin search path, hands skins the app
// settings as "appSettings" and gives the settings' cache test the platform clock. Call once, after
// the QML engine exists; calling again only renews "appSettings".
void InitializeViewerLibrary();

} // namespace Tavlo::Viewer
