#pragma once
// FacebookControl: posts the shared data to the guest's wall. Signs in with the OAuth 2
// authorisation-code flow (the sign-in page in the skin's web view, the code taken from the
// redirect), posts to the Graph path "/feed", shows the outcome and signs out again: the token
// lives only in memory, for this one post.
#include "SocialEndpoints.h"
#include "SocialPostingControl.h"

#include <QtQml/qqmlregistration.h>

class QOAuth2AuthorizationCodeFlow;

namespace Tavlo::Viewer {

class OAuthReplyHandler;

class FacebookControl : public Tavlo::Viewer::SocialPostingControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString statusText READ statusText NOTIFY skinStateChanged FINAL)

public:
    static inline const QString STATE_LOADING = QStringLiteral("info_loading");
    static inline const QString STATE_WAIT = QStringLiteral("info_wait");
    static inline const QString PERMISSION = QStringLiteral("publish_stream");
    static inline const QString TEXT_SUCCESS = QStringLiteral("Label_Facebook_PostSuccess");
    static inline const QString TEXT_FAIL = QStringLiteral("Label_Facebook_PostFail");

    explicit FacebookControl(QQuickItem* parent = nullptr);
    ~FacebookControl() override;

    QString statusText() const;
    // Whether a token is held (tests: signed out after every post).
    bool IsSignedIn() const;

protected:
    void StartSignIn() override;
    bool TakeRedirect(const QUrl& url) override;
    void SignOut() override;
    bool HasSettings() const override { return !_AppID.isNull(); }
    QString FailTextKey() const override { return TEXT_FAIL; }

private:
    void Post();

    QString _AppID;
    FacebookEndpoints _Endpoints;
    QOAuth2AuthorizationCodeFlow* _Flow = nullptr;
    OAuthReplyHandler* _ReplyHandler = nullptr;
};

} // namespace Tavlo::Viewer
