/*
 * Ties the life, place and visibility of a native web view to a Qt Quick item. Start opens the
 * page once the control is both initialised and in a window, whichever comes last, and InitWebView
 * replaces an earlier view with a new one. The view's signals feed the address, loading and
 * history state that the properties show. _WebView is null while no page is open, so the methods
 * that reach for it test it first.
 */
#include "WebControl.h"

#include "AppTexts.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Util/Trace.h"

#include <QQuickWindow>

namespace Tavlo::App {

using Core::Platform::INativeWebView;
using Core::Platform::Services;

WebControl::WebControl(QQuickItem* parent) : Viewer::ContentControl(parent)
{
    SetFitHeightToContainer(true);
    SetAllowVerticalScroll(false);
    auto& popUps = Core::PopUpManager::Instance();
    connect(&popUps, &Core::PopUpManager::popUpAdded, this, &WebControl::UpdateVisibility);
    connect(&popUps, &Core::PopUpManager::popUpRemoved, this, &WebControl::UpdateVisibility);
    connect(this, &QQuickItem::visibleChanged, this, &WebControl::UpdateVisibility);
}

WebControl::~WebControl()
{
    ReleaseWebView();
}

bool WebControl::canGoBack() const
{
    return _WebView && _WebView->CanGoBack();
}

bool WebControl::canGoForward() const
{
    return _WebView && _WebView->CanGoForward();
}

QString WebControl::errorText() const
{
    return AppTexts::NonEmpty(AppTexts::WebLoadError);
}

QString WebControl::retryLabel() const
{
    return AppTexts::Get(AppTexts::DialogRetry);
}

void WebControl::InitializeControl()
{
    _IsInitialized = true;
    Start();
}

void WebControl::itemChange(ItemChange change, const ItemChangeData& value)
{
    Viewer::ContentControl::itemChange(change, value);
    if (change != ItemSceneChange) return;
    // The connection to the old window goes first, so a control moved to another window does not
    // follow the frames of both.
    disconnect(_FrameConnection);
    _IsAddedToStage = value.window != nullptr;
    if (!_IsAddedToStage) {
        ReleaseWebView();
        return;
    }
    // Moves of the screen or the window reach the control only as new scene positions.
    _FrameConnection =
        connect(value.window, &QQuickWindow::afterAnimating, this, &WebControl::UpdateViewport);
    Start();
}

void WebControl::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    Viewer::ContentControl::geometryChange(newGeometry, oldGeometry);
    UpdateViewport();
}

void WebControl::ResumeControl()
{
    // Back from the view cache: the page of the element again, not the last one visited.
    Start();
}

void WebControl::Start()
{
    if (!_IsAddedToStage || !_IsInitialized) return;
    const Util::XmlElement url = ContentElement().FirstChild(URL_ELEMENT.data());
    if (url.IsNull()) return;
    // InitWebView loads whatever _WebURL holds, so the address must be set before it. A retry
    // calls InitWebView alone and thus opens the last address the view reported.
    SetWebURL(OwnText(url));
    InitWebView();
}

void WebControl::InitWebView()
{
    SetState(STATE_WEBVIEW);
    ReleaseWebView();
    INativeWebView* view = Services::Instance().WebViews().Create(this);
    _WebView = view;
    // The signals are connected before Load, so a view that reports from within that call is heard
    // too.
    connect(view, &INativeWebView::locationChanging, this, [this](const QUrl& url) {
        SetWebURL(url.toString());
        SetShowLoading(true);
    });
    connect(view, &INativeWebView::locationChanged, this, [this] { SetShowLoading(false); });
    connect(view, &INativeWebView::complete, this, [this] { SetShowLoading(false); });
    connect(view, &INativeWebView::pageDrawn, this, &WebControl::pageDrawn);
    connect(view, &INativeWebView::historyChanged, this, &WebControl::historyChanged);
    connect(view, &INativeWebView::error, this, [this](const QString& message) {
        Util::Trace::Write(QStringLiteral("WebControl: ") + message);
        SetState(STATE_ERROR);
        // Released after the notice has been delivered, not inside it.
        if (INativeWebView* failed = _WebView) {
            // Cleared at once, so the control counts the view as gone while deleteLater still
            // waits for the event loop; canGoBack and canGoForward are then false.
            _WebView = nullptr;
            failed->deleteLater();
        }
        emit historyChanged();
    });
    UpdateViewport();
    UpdateVisibility();
    SetShowLoading(true); // a new page opens: whatever the last one left
    view->Load(QUrl(_WebURL));
    emit historyChanged();
}

void WebControl::HandleClickBack()
{
    if (_WebView) _WebView->GoBack();
}

void WebControl::HandleClickForth()
{
    if (_WebView) _WebView->GoForward();
}

void WebControl::HandleClickBrowser()
{
    if (_WebURL.trimmed().isEmpty()) return;
    Services::Instance().UrlOpener().Open(QUrl(_WebURL));
}

void WebControl::UnloadControl()
{
    ReleaseWebView();
}

void WebControl::ReleaseWebView()
{
    if (INativeWebView* view = _WebView) {
        // The pointer is cleared and the signals are cut before the delete, so nothing the view
        // emits while it goes down can reach this control.
        _WebView = nullptr;
        view->disconnect(this);
        delete view;
        emit historyChanged();
    }
}

void WebControl::SetState(const QString& state)
{
    if (_CurrentState == state) return;
    _CurrentState = state;
    invalidateSkinState();
}

void WebControl::SetWebURL(const QString& url)
{
    if (_WebURL == url) return;
    _WebURL = url;
    emit webURLChanged();
}

void WebControl::SetShowLoading(bool on)
{
    if (_ShowLoading == on) return;
    _ShowLoading = on;
    emit showLoadingChanged();
}

void WebControl::UpdateViewport()
{
    if (!_WebView) return;
    const double bar = navigationBarHeight();
    // In a control of 400 x 300 the bar of 45 leaves 400 x 255 from y = 45. A control lower than
    // the bar gives height 0, not a negative one.
    const QRectF below(0, bar, width(), qMax(0.0, height() - bar));
    const QRectF scene = mapRectToScene(below);
    // This runs on each frame of the window, so the native view is touched only when its rectangle
    // has changed.
    if (scene != _WebView->Viewport()) _WebView->SetViewport(scene);
}

void WebControl::UpdateVisibility()
{
    if (!_WebView) return;
    // Both conditions are read afresh, so the order of the signals does not matter. InitWebView
    // calls this too, as a view created while a pop-up is open gets no signal about it.
    _WebView->SetVisible(isVisible() && Core::PopUpManager::Instance().Count() == 0);
}

} // namespace Tavlo::App
