/*
 * Carries a posting screen from its post data to a single outcome. InitializeControl reads the
 * data and StartControl starts the derived class's sign-in, which hands over a page through
 * SetSignInURL. That address decides whether a web view exists: a non-empty one shows it once
 * there is a window, an empty one releases it. Navigations go to TakeRedirect, and a post sent by
 * PostForm ends in Finish, as does a page error. Finish sets _Finished, which turns away later
 * outcomes and navigations.
 */
#include "SocialPostingControl.h"

#include "BL/AppStringTableManager.h"
#include "Core/Platform/INativeWebView.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Util/Trace.h"
#include "Viewer/Component/MessageBox.h"

#include <QLoggingCategory>
#include <QQuickWindow>

namespace Tavlo::Viewer {

namespace {
// Qt's OAuth classes may write answers (tokens among them) to their debug output; it stays off
// here whatever rules the environment sets. Their warnings still show.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// The earlier filter runs first, so its rules cannot switch the two levels on again afterwards.
// The 14 characters compared are the length of "qt.networkauth", so a category such as
// "qt.networkauth.replyhandler" matches too.
void silenceOAuthLogging(QLoggingCategory* category)
{
    // Still null while installFilter passes the existing categories through this function, because
    // the pointer is assigned only when that call returns.
    if (previousFilter) previousFilter(category);
    if (qstrncmp(category->categoryName(), "qt.networkauth", 14) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}
void installLoggingFilter()
{
    // Installed once per process, however many screens are made. A second installation would
    // return this same filter as the previous one, and it would then call itself without end.
    static const bool installed = [] {
        previousFilter = QLoggingCategory::installFilter(silenceOAuthLogging);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

SocialPostingControl::SocialPostingControl(const QString& initialState, QQuickItem* parent)
    : ContentControl(parent), _CurrentState(initialState), _Poster(new BL::SocialPoster(this))
{
    installLoggingFilter();
    SetFitHeightToContainer(true);
    SetEnableConfigurationEvent(true);
    // Pop-ups and visibility change without any change of geometry, so geometryChange would not
    // report them.
    auto& popUps = Core::PopUpManager::Instance();
    connect(&popUps, &Core::PopUpManager::popUpAdded, this, &SocialPostingControl::UpdateWebView);
    connect(&popUps, &Core::PopUpManager::popUpRemoved, this, &SocialPostingControl::UpdateWebView);
    connect(this, &QQuickItem::visibleChanged, this, &SocialPostingControl::UpdateWebView);
}

SocialPostingControl::~SocialPostingControl()
{
    // Only the view is released here. The derived part is already destroyed at this point, so
    // SignOut can no longer be reached.
    ReleaseWebView();
}

void SocialPostingControl::itemChange(ItemChange change, const ItemChangeData& value)
{
    ContentControl::itemChange(change, value);
    if (change != ItemSceneChange) return;
    // The old window's frames must stop driving this control before it follows a new window or
    // none.
    disconnect(_FrameConnection);
    if (!value.window) {
        ReleaseWebView();
        return;
    }
    // Scrolling and moves of the screen reach the control only as new scene positions.
    _FrameConnection =
        connect(value.window, &QQuickWindow::afterAnimating, this, &SocialPostingControl::UpdateWebView);
    // The address may have been set while there was no window, or the view released when the last
    // one went; either way the page is brought up now.
    ShowSignInPage();
}

void SocialPostingControl::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    ContentControl::geometryChange(newGeometry, oldGeometry);
    UpdateWebView();
}

void SocialPostingControl::InitializeControl()
{
    const Util::XmlElement postData = ContentElement().FirstChild("PostData");
    if (postData.IsNull() || !HasSettings()) {
        Back();
        return;
    }
    _PostData.FillByXML(postData);
}

void SocialPostingControl::StartControl()
{
    // Repeats the tests of InitializeControl because Back is only queued there: this method can
    // still be called before the return takes place.
    if (_Finished || ContentElement().FirstChild("PostData").IsNull() || !HasSettings()) return;
    StartSignIn();
}

void SocialPostingControl::Back()
{
    // With this as the context object, the queued call is dropped if the control is destroyed
    // first. The handler is looked up when the call runs, and without one nothing happens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (IContentEventHandler* handler = ContentEventHandler())
                handler->ContentSelected(ParentContentId());
        },
        Qt::QueuedConnection);
}

// Leaving early takes this path instead of Finish, so there is no message box and no finished
// signal.
void SocialPostingControl::UnloadControl()
{
    SetSignInURL({});
    SignOut();
    _Poster->Release();
}

void SocialPostingControl::SetState(const QString& state)
{
    if (_CurrentState == state) return;
    _CurrentState = state;
    invalidateSkinState();
}

void SocialPostingControl::SetSignInURL(const QUrl& url)
{
    if (_SignInURL == url) return;
    _SignInURL = url;
    emit signInURLChanged();
    ShowSignInPage();
}

void SocialPostingControl::ShowSignInPage()
{
    if (_SignInURL.isEmpty()) {
        ReleaseWebView();
        return;
    }
    if (!window()) return; // made once the screen is on the stage
    if (!_WebView) {
        auto* view = Core::Platform::Services::Instance().WebViews().Create(this);
        _WebView = view;
        // A new view has loaded nothing. Without the reset, a control that returns to a window
        // with the same address would compare equal below and stay blank.
        _ShownURL = QUrl();
        // A redirect may be announced only as the page it arrived at.
        const auto navigated = [this](const QUrl& url) { HandleSignInNavigation(url); };
        connect(view, &Core::Platform::INativeWebView::locationChanging, this, navigated);
        connect(view, &Core::Platform::INativeWebView::locationChanged, this, navigated);
        connect(view, &Core::Platform::INativeWebView::error, this,
                [this](const QString& message) { HandleSignInPageError(message); });
    }
    UpdateWebView();
    // Keeps a page that is already loaded, with whatever the guest has typed into it, from being
    // loaded again.
    if (_ShownURL == _SignInURL) return;
    _ShownURL = _SignInURL;
    _WebView->Load(_SignInURL);
}

void SocialPostingControl::ReleaseWebView()
{
    if (Core::Platform::INativeWebView* view = _WebView) {
        // Cleared and disconnected before the deferred deletion, so notices the view still sends
        // do not reach the control.
        _WebView = nullptr;
        view->disconnect(this);
        view->SetVisible(false);
        // Not inside the view's own notice, which may be what ends the sign-in.
        view->deleteLater();
    }
}

// Runs on every frame, so the viewport is set only when it differs. An area of 400 by 600 at scene
// position (0, 120) gives the viewport (0, 120, 400, 600); scrolled up by 50, it becomes (0, 70,
// 400, 600). Without the skin part, the whole control is the area.
void SocialPostingControl::UpdateWebView()
{
    if (!_WebView) return;
    QQuickItem* area = skinPart(QStringLiteral("groupSignIn"));
    if (!area) area = this;
    const QRectF scene = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    if (scene != _WebView->Viewport()) _WebView->SetViewport(scene);
    _WebView->SetVisible(isVisible() && Core::PopUpManager::Instance().Count() == 0);
}

void SocialPostingControl::PostForm(const QUrl& url, const QByteArray& body,
                                    const BL::SocialPoster::Sign& sign,
                                    const BL::SocialPoster::Accepts& accepts, const QString& successKey,
                                    const QString& done, const QString& refused)
{
    // The status goes to the trace only, as in "tweet refused, HTTP 403"; the guest sees the
    // general failure text.
    _Poster->PostForm(url, body, sign, accepts, [this, successKey, done, refused](bool posted, int status) {
        Finish(posted, posted ? successKey : FailTextKey(),
               posted ? done : refused + QStringLiteral(", HTTP ") + QString::number(status));
    });
}

bool SocialPostingControl::HandleSignInNavigation(const QUrl& url)
{
    // A false result leaves the page open. TakeRedirect is not asked once the screen has finished.
    if (_Finished || !TakeRedirect(url)) return false;
    SetSignInURL({});
    return true;
}

void SocialPostingControl::HandleSignInPageError(const QString& error)
{
    Finish(false, FailTextKey(), QStringLiteral("sign-in page failed: ") + error);
}

void SocialPostingControl::Finish(bool success, const QString& textKey, const QString& traceLine)
{
    if (_Finished) return;
    // Set before anything else, so that a signal raised during sign-out cannot produce a second
    // outcome. The trace line starts with the class of the actual object, for example
    // "Tavlo::Viewer::TwitterControl: tweeted".
    _Finished = true;
    Util::Trace::Write(QString::fromLatin1(metaObject()->className()) + QStringLiteral(": ") + traceLine);
    SetSignInURL({});
    SignOut();
    auto* box = new MessageBox;
    // The outcome is always said: a text the client left empty gives the built-in one.
    box->Show(BL::AppStringTableManager::Instance().ReadNonBlank(textKey), MessageBox::BUTTON_OK);
    emit finished(success);
    Back();
}

} // namespace Tavlo::Viewer
