#pragma once
// SocialPostingControl: what the two posting screens share. The post data from the sub-content,
// the sign-in page the skin shows in its web view (below the title bar and the control's own
// parts), the poster that makes the post (with a network manager of the screen's own), and the
// one outcome a guest sees: a message box, then back to the content that opened the screen.
#include "BL/SocialPoster.h"
#include "Core/Platform/INativeWebView.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Data/CommunFeatPostData.h"

#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

namespace Tavlo::Viewer {

class SocialPostingControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    Q_PROPERTY(QUrl signInURL READ signInURL NOTIFY signInURLChanged FINAL)

public:
    static constexpr int RequestTimeoutMs = BL::SocialPoster::RequestTimeoutMs;

    // initialState: the skin state until the control moves on.
    explicit SocialPostingControl(const QString& initialState, QQuickItem* parent = nullptr);
    ~SocialPostingControl() override;

    QUrl signInURL() const { return _SignInURL; }
    const CommunFeatPostData& PostData() const { return _PostData; }
    bool IsFinished() const { return _Finished; }

    // The web view is about to load an address; true when the control took it (the redirect of a
    // sign-in), and the view then shows nothing more.
    Q_INVOKABLE bool HandleSignInNavigation(const QUrl& url);
    // The web view could not load a page of the sign-in.
    Q_INVOKABLE void HandleSignInPageError(const QString& error);

    // The native web view showing the sign-in page, none while no page is to be shown.
    Core::Platform::INativeWebView* SignInView() const { return _WebView; }

    // Back to the content that opened this screen, on the next event-loop turn (never while the
    // screen is being built or inside a flow's own signal).
    void Back();
    void UnloadControl() override;

signals:
    void signInURLChanged();
    // Once, when the screen has shown its outcome (tests and the crawl wait for it).
    void finished(bool success);

protected:
    QString getCurrentSkinState() const override { return _CurrentState; }
    void SetState(const QString& state);
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void InitializeControl() override;
    // Starts the flow once both skin and post data are there.
    void StartControl() override;
    virtual void StartSignIn() = 0;
    virtual bool TakeRedirect(const QUrl&) { return false; }
    // Drops the flow with its tokens.
    virtual void SignOut() = 0;
    // Whether the settings this network needs have been applied (a null text means not yet).
    virtual bool HasSettings() const = 0;
    // The string-table key of the failure message.
    virtual QString FailTextKey() const = 0;

    void SetSignInURL(const QUrl& url);
    QNetworkAccessManager* Network() { return _Poster->Network(); }
    BL::SocialPoster& Poster() { return *_Poster; }
    // Posts the form body to url, signed by the flow, and finishes with its outcome: the text under
    // successKey and the trace line done, or the failure text and refused with the HTTP status.
    void PostForm(const QUrl& url, const QByteArray& body, const BL::SocialPoster::Sign& sign,
                  const BL::SocialPoster::Accepts& accepts, const QString& successKey, const QString& done,
                  const QString& refused);
    // The message box with the string-table text, sign-out, and back. Only the first outcome counts.
    void Finish(bool success, const QString& textKey, const QString& traceLine);

private:
    void ShowSignInPage();
    void ReleaseWebView();
    // The view covers the skin's "groupSignIn" (below the title bar and the control's own parts),
    // follows its place on screen, and hides while a pop-up is open, since it is drawn above them.
    void UpdateWebView();

    QString _CurrentState;
    CommunFeatPostData _PostData;
    QPointer<Core::Platform::INativeWebView> _WebView;
    QUrl _ShownURL; // the page loaded into _WebView
    QMetaObject::Connection _FrameConnection;
    QUrl _SignInURL;
    BL::SocialPoster* _Poster;
    bool _Finished = false;
};

} // namespace Tavlo::Viewer
