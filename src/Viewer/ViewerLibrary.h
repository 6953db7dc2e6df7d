#pragma once
// Start-up of the viewer library: its QML types and the place of its skins.

namespace Tavlo::Viewer {

inline constexpr const char* SkinPrefix = "qrc:/qt/qml/Tavlo/Viewer/";

// Registers the viewer's QML types, adds its skins to the skin search path, hands skins the app
// settings as "appSettings" and gives the settings' cache test the platform clock. Call once before
// the first skin is made (no engine is needed yet); calling again only renews "appSettings".
void InitializeViewerLibrary();

// Starts loading the skins that nearly every screen uses (screen, title bar, text, menus, pictures)
// in the engine's loader thread, so the first screen only creates them. The application calls it
// while it waits for the start content.
void PreloadScreenSkins();

} // namespace Tavlo::Viewer
