#include "Debug.h"

#include "MessageBox.h"

namespace Tavlo::Viewer {

void Debug::ShowDebugMessageBox(const QString& text)
{
    auto* box = new MessageBox; // the pop-up layer owns it while open
    box->Show(text, MessageBox::BUTTON_OK);
}

} // namespace Tavlo::Viewer
