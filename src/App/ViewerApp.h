#pragma once
// ViewerApp: the viewer application with its embedded fonts (Arial, regular and bold).
#include "ViewerAppBase.h"

#include <functional>
#include <future>

namespace Tavlo::App {

class ViewerApp : public ViewerAppBase
{
    Q_OBJECT
public:
    explicit ViewerApp(QQuickItem* parent = nullptr);
    // Waits for the fonts' background start: it must not outlive the application object.
    ~ViewerApp() override;
    // Registers the embedded fonts under the family "Arial" (waiting for the background start if
    // one runs); true when both are available.
    static bool RegisterEmbeddedFonts();
    static inline const QString FontFamily = QStringLiteral("Arial");
    // Calls `then` on the thread of `context` once the embedded fonts are in the font database: at
    // once when they are, or when they are not being read; never when `context` is gone by then.
    static void WhenFontsAdded(QObject* context, std::function<void()> then);

protected:
    // The fonts are read while the start-up batch is in flight; no text is drawn before the answer.
    void OnStartupBatchSent() override;
    // The application's WebControl takes the place of the viewer's fallback.
    void RegisterApplicationControls(Viewer::ViewContainer& viewer) override;

private:
    // Starts reading the fonts into the font database on a thread of its own (once).
    static void StartEmbeddedFonts();
    // The family name of the embedded fonts, or an empty text when one of them failed.
    static std::future<QString>& EmbeddedFonts();
};

} // namespace Tavlo::App
