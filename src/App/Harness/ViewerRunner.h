#pragma once
// ViewerRunner: the runtime of tavlo-viewer on a desktop. Makes the window (the simulated device),
// the QML engine, the splash screen and the build's application object, and runs the chosen mode.
#include "ViewerRunOptions.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QQmlEngine;
class QQuickWindow;
class QQuickItem;

namespace Tavlo::App {

class Stage;
class ViewerAppBase;

class ViewerRunner : public QObject
{
    Q_OBJECT

public:
    explicit ViewerRunner(ViewerRunOptions options, QObject* parent = nullptr);
    ~ViewerRunner() override;

    // Applies the options to the build switches and the platform, shows the splash screen and
    // creates the application, which joins the window once its skin has compiled (the event loop
    // runs meanwhile). False (with the message) when the application could not be made.
    bool Start(QString* error);
    // Runs the event loop in the chosen mode; the process's exit code.
    int Run();

    QQuickWindow* Window() const { return _Window.get(); }
    ViewerAppBase* App() const;
    QQmlEngine* Engine() const { return _Engine.get(); }

    // Once start-up has completed and no picture is still loading (bounded by timeoutMs), calls done.
    // Calls done once a frame has been drawn with no picture loading, no loading box and no box
    // fading out (or after timeoutMs).
    void WhenSettled(int timeoutMs, std::function<void()> done);
    bool IsBusy() const;
    // The number of pictures still loading anywhere in the window.
    int LoadingImageCount() const;

    // With --debug the app opens its device facts box (and the debug messages so far) over the
    // start content; the modes that drive the app have seen them and close them once start-up is
    // complete.
    static void CloseStartupDebugBoxes();

    // Sets up Qt before the application object exists (offscreen when there is no display).
    static void PrepareEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyOptions();
    // Downloads held since the start go out once the next frame is drawn.
    void ReleaseDownloadsAfterNextFrame();
    void ShowSplashScreen();
    void PlaceApp();

    ViewerRunOptions _Options;
    std::unique_ptr<QQmlEngine> _Engine;
    std::unique_ptr<QQuickWindow> _Window;
    QPointer<ViewerAppBase> _App;
    QPointer<Stage> _Stage;
};

} // namespace Tavlo::App
