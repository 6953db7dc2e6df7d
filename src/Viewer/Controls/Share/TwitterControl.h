#pragma once
// TwitterControl: tweets the shared data. Signs in with the OAuth 1.0a PIN flow ("oob"): a request
// token, the sign-in page in the skin's web view below the PIN area, the PIN the guest types, the
// access token, then the status update signed with HMAC-SHA1. A wrong PIN can be corrected; every
// other outcome ends in a message box and the way back. Tokens live only in memory, for one tweet.
#include "SocialEndpoints.h"
#include "SocialPostingControl.h"

#include <QtQml/qqmlregistration.h>

class QOAuth1;

namespace Tavlo::Viewer {

class OAuthReplyHandler;

class TwitterControl : public Tavlo::Viewer::SocialPostingControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(bool isConfirming READ isConfirming NOTIFY isConfirmingChanged FINAL)
    Q_PROPERTY(QString captionText READ captionText NOTIFY skinStateChanged FINAL)
    Q_PROPERTY(QString hintText READ hintText CONSTANT FINAL)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT FINAL)

public:
    static inline const QString STATE_CODE = QStringLiteral("view_code");
    static inline const QString STATE_CODE_BUTTON = QStringLiteral("view_code_button");
    static inline const QString STATE_CODE_ERROR = QStringLiteral("view_code_button_error");
    static inline const QString TEXT_SUCCESS = QStringLiteral("Label_Twitter_PostSuccess");
    static inline const QString TEXT_FAIL = QStringLiteral("Label_Twitter_PostFail");

    explicit TwitterControl(QQuickItem* parent = nullptr);
    ~TwitterControl() override;

    bool isConfirming() const { return _IsConfirming; }
    QString captionText() const;
    QString hintText() const;
    QString confirmLabel() const;
    bool IsSignedIn() const;

    // The entry field changed: the confirm button shows, an error caption goes.
    Q_INVOKABLE void HandleTextInputCodeChange();
    // The confirm button: exchanges the PIN typed into "textInputCode" (blanks around it dropped)
    // for the access token. Ignored while an exchange is under way.
    Q_INVOKABLE void HandleButtonCodeClick();

signals:
    void isConfirmingChanged();

protected:
    QStringList requiredSkinParts() const override { return {QStringLiteral("vGroupMain")}; }
    void StartSignIn() override;
    void SignOut() override;
    bool HasSettings() const override;
    QString FailTextKey() const override { return TEXT_FAIL; }

private:
    void SetConfirming(bool on);
    void Tweet();

    QString _AppName;
    QString _ConsumerKey;
    QString _ConsumerSecret;
    TwitterEndpoints _Endpoints;
    bool _IsConfirming = false;
    QOAuth1* _TwitterService = nullptr;
    OAuthReplyHandler* _ReplyHandler = nullptr;
};

} // namespace Tavlo::Viewer
