#pragma once
// Debug output of the viewer: shows a text in a message box with an OK button.
#include <QString>

namespace Tavlo::Viewer {

class Debug
{
public:
    static void ShowDebugMessageBox(const QString& text);
};

} // namespace Tavlo::Viewer
