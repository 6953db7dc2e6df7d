#pragma once
// The native web view: a page laid over the app, above every other element, like a phone's own web
// view. It loads only web pages (http, https); any other address it meets, from Load or from a
// link inside the page, goes to the open-outside service (IUrlOpener, with its allow-list) and the
// view stays on its page.
//
// How a control shows a page in it (the in-app web screen, WebControl, is one such control):
//
//   auto* view = Core::Platform::Services::Instance().WebViews().Create(this); // owned by `this`
//   connect(view, &INativeWebView::locationChanging, this, [](const QUrl& url) {
//       // every page the view starts to load, redirects included: read a sign-in's redirect here
//   });
//   connect(view, &INativeWebView::complete, ...);  // the page has loaded
//   connect(view, &INativeWebView::pageDrawn, ...); // ... and is on the screen, pictures and all
//   connect(view, &INativeWebView::error, ...);     // it failed (no answer, refused, TLS fault)
//   view->SetViewport(mapRectToScene(QRectF(0, barHeight, width(), height() - barHeight)));
//   view->Load(QUrl(address));
//   ...
//   delete view; // releases it; it disappears from above the app
//
// The viewport is in the window's coordinates (device-independent pixels), so below the title
// bar means below the title bar's scene rectangle. Set it again whenever the host's geometry
// changes (a resize, a turn of the device). The view is drawn above the pop-up layer, as on a
// phone: a host hides it (SetVisible(false)) while a pop-up is open. TLS errors are never ignored.
#include <QObject>
#include <QRectF>
#include <QUrl>

class QQuickItem;

namespace Tavlo::Core::Platform {

class INativeWebView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A web page is loaded in the view; any other address is handed outside (see above), and one
    // the device cannot open is reported as an error.
    void Load(const QUrl& url);
    virtual void SetViewport(const QRectF& sceneRect) = 0;
    virtual QRectF Viewport() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // The page loaded last has been drawn (pageDrawn came); false again once another load starts.
    bool IsPageDrawn() const { return _PageDrawn; }

signals:
    // A page starts to load (the first one, a followed link, a redirect): its address.
    void locationChanging(const QUrl& url);
    // The view shows the page at this address.
    void locationChanged(const QUrl& url);
    // The page has finished loading.
    void complete();
    // After complete: the page has been drawn with its pictures decoded, so what the window shows
    // from now on is the whole page, not a first paint of it.
    void pageDrawn();
    // The page could not be loaded; the view keeps no page worth showing.
    void error(const QString& message);
    // CanGoBack or CanGoForward may have changed.
    void historyChanged();
    // An address that is not a web page was handed to the open-outside service (which may refuse it).
    void handedOutside(const QUrl& url);

protected:
    virtual void LoadPage(const QUrl& url) = 0;
    // Implementations call this when the view starts to load an address. A web page: announces it
    // (locationChanging) and returns true. Anything else: hands it outside and returns false; the
    // implementation then stops that load, stays on its page and reports nothing more about it.
    bool StartsLoading(const QUrl& url);
    // Implementations call this once the loaded page has been drawn (emits pageDrawn).
    void PageDrawn();

private:
    // Gives url to the open-outside service; true when it was opened.
    bool HandOutside(const QUrl& url);

    bool _PageDrawn = false;
};

// Makes web views; Services holds the one in use (the Qt one, or a fake in tests).
class IWebViewFactory
{
public:
    virtual ~IWebViewFactory() = default;
    // A new, visible, empty view owned by host (released with it at the latest).
    virtual INativeWebView* Create(QQuickItem* host) = 0;
};

} // namespace Tavlo::Core::Platform
