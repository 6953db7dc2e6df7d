#pragma once
// ViewerApp: the viewer application with its embedded fonts (Arial, regular and bold).
#include "ViewerAppBase.h"

namespace Tavlo::App {

class ViewerApp : public ViewerAppBase
{
    Q_OBJECT
public:
    explicit ViewerApp(QQuickItem* parent = nullptr);
    // Registers the embedded fonts under the family "Arial"; true when both are available.
    static bool RegisterEmbeddedFonts();
    static inline const QString FontFamily = QStringLiteral("Arial");

protected:
    // The fonts are read while the start-up batch is in flight; no text is drawn before the answer.
    void OnStartupBatchSent() override;
};

} // namespace Tavlo::App
