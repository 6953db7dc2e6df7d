#pragma once
// The web view over Qt WebView (WebEngine behind it on desktop Linux), laid over the window's
// content like a phone's native view. The process must have called QtWebView::initialize() before
// the application object (ViewerRunner::PrepareEnvironment does). pageDrawn is told by the page
// itself: after each load a script of ours waits in it for its pictures and a few frames, then
// writes a one-time token to the console of the engine's view; the page's own console lines go to
// the trace.
#include "INativeWebView.h"

#include <QPointer>
#include <QQuickItem>

namespace Tavlo::Core::Platform {

class QtNativeWebView : public INativeWebView
{
    Q_OBJECT

public:
    explicit QtNativeWebView(QQuickItem* host);
    ~QtNativeWebView() override;

    void SetViewport(const QRectF& sceneRect) override;
    QRectF Viewport() const override { return _Viewport; }
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return _Visible; }
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;

    // The view's item, for tests that drive the page.
    QQuickItem* Item() const { return _Item; }

protected:
    void LoadPage(const QUrl& url) override;

private slots:
    void OnStarted(const QUrl& url);
    void OnSucceeded(const QUrl& url);
    void OnStopped(const QUrl& url);
    void OnFailed(const QUrl& url, const QString& message);
    void OnConsoleMessage(const QString& message);

private:
    void Place();
    QObject* EngineView() const;
    // Asks the loaded page to say when it has been drawn (then PageDrawn).
    void WaitForDrawnPage();

    QPointer<QQuickItem> _Host;
    QPointer<QQuickItem> _Item;
    QRectF _Viewport;
    bool _Visible = true;
    QUrl _HandedOutside; // its own stop and failure are not the page's
    QString _DrawnToken; // what the page writes to its console once drawn
};

class QtWebViewFactory : public IWebViewFactory
{
public:
    INativeWebView* Create(QQuickItem* host) override { return new QtNativeWebView(host); }
};

} // namespace Tavlo::Core::Platform
