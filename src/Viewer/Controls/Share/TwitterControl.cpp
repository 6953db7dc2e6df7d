/*
 * Signs a guest in with a typed PIN through QOAuth1 and then posts one status. StartSignIn wires
 * the service and calls grant, whose authorisation address becomes the page shown by the base
 * class. HandleButtonCodeClick passes the PIN on, the granted signal leads to Tweet, and the base
 * class's PostForm ends the screen through Finish. Finish calls SignOut, which drops the service;
 * a null _TwitterService means that no flow is running.
 */
#include "TwitterControl.h"

#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "OAuthReplyHandler.h"
#include "Viewer/Component/MessageBoxButton.h"

#include <QNetworkRequest>
#include <QOAuth1>

namespace Tavlo::Viewer {

namespace {
QString text(const char* key)
{
    return BL::AppStringTableManager::Instance().ReadNonBlank(QString::fromLatin1(key));
}
} // namespace

TwitterControl::TwitterControl(QQuickItem* parent) : SocialPostingControl(STATE_CODE, parent)
{
    Viewer::MessageBoxButton::RegisterQmlTypes(); // the skin's confirm button
    const BL::AppSettingManager& settings = BL::AppSettingManager::Instance();
    // Until settings have been applied the three texts stay null, which is what HasSettings tests.
    if (settings.HasSettings()) {
        _AppName = settings.twitterAppName();
        _ConsumerKey = settings.twitterConsumerKey();
        _ConsumerSecret = settings.twitterConsumerSecret();
    }
    _Endpoints = TwitterEndpoints::FromEnvironment();
}

TwitterControl::~TwitterControl() = default;

bool TwitterControl::HasSettings() const
{
    // Null and empty differ here. A null text sends the guest back without a message, while an
    // empty consumer key passes this test and makes StartSignIn finish with the failure text.
    return !_AppName.isNull() && !_ConsumerKey.isNull() && !_ConsumerSecret.isNull();
}

QString TwitterControl::captionText() const
{
    if (getCurrentSkinState() == STATE_CODE_ERROR) return text("Label_Twitter_WrongPin");
    return text("Label_Twitter_PinCaption");
}

QString TwitterControl::hintText() const
{
    return text("Label_Twitter_PinHint");
}

QString TwitterControl::confirmLabel() const
{
    return text("Label_Twitter_PinConfirm");
}

bool TwitterControl::IsSignedIn() const
{
    return _TwitterService && !_TwitterService->token().isEmpty();
}

void TwitterControl::SetConfirming(bool on)
{
    if (_IsConfirming == on) return;
    _IsConfirming = on;
    emit isConfirmingChanged();
}

void TwitterControl::StartSignIn()
{
    if (!_Endpoints.IsComplete() || _ConsumerKey.isEmpty() || _ConsumerSecret.isEmpty()) {
        Finish(false, TEXT_FAIL, QStringLiteral("addresses or consumer keys not configured"));
        return;
    }
    _TwitterService = new QOAuth1(Network(), this);
    _ReplyHandler = new OAuthReplyHandler(QStringLiteral("oob"), _TwitterService);
    _TwitterService->setReplyHandler(_ReplyHandler);
    _TwitterService->setSignatureMethod(QOAuth1::SignatureMethod::Hmac_Sha1);
    _TwitterService->setClientCredentials(_ConsumerKey, _ConsumerSecret);
    _TwitterService->setTemporaryCredentialsUrl(_Endpoints.RequestToken);
    _TwitterService->setAuthorizationUrl(_Endpoints.Authorize);
    _TwitterService->setTokenCredentialsUrl(_Endpoints.AccessToken);

    // The sign-in page: the request token's authorisation address.
    connect(_TwitterService, &QAbstractOAuth::authorizeWithBrowser, this, &TwitterControl::SetSignInURL);
    connect(_TwitterService, &QAbstractOAuth::granted, this, &TwitterControl::Tweet);
    connect(_ReplyHandler, &OAuthReplyHandler::requestRefused, this, [this](int status) {
        // Comes first because HandleButtonCodeClick ignores presses while confirming; otherwise a
        // corrected PIN could not be sent.
        SetConfirming(false);
        // A PIN the network refuses can be typed again; any other failure ends the sign-in.
        const bool wrongPin =
            _TwitterService->status() == QAbstractOAuth::Status::TemporaryCredentialsReceived &&
            (status == 400 || status == 401 || status == 403);
        // A 401 to the typed PIN keeps the service and lets the guest try again. A 401 to the
        // first token request ends the sign-in, since no temporary credentials have been received
        // yet, and a 500 ends it at either stage.
        if (wrongPin) {
            SetState(STATE_CODE_ERROR);
            return;
        }
        Finish(false, TEXT_FAIL, QStringLiteral("token request failed, HTTP ") + QString::number(status));
    });
    // Started last, when the credentials, addresses and connections it relies on are in place.
    _TwitterService->grant();
}

void TwitterControl::HandleTextInputCodeChange()
{
    // The first edit after a refused PIN leaves the error state; further edits find the state
    // unchanged and SetState does nothing.
    SetState(STATE_CODE_BUTTON);
}

void TwitterControl::HandleButtonCodeClick()
{
    if (!_TwitterService || _IsConfirming || IsFinished()) return;
    QQuickItem* input = skinPart(QStringLiteral("textInputCode"));
    // A missing entry field counts as an empty PIN, and nothing is sent. An entry of " 1234567 "
    // goes out as "1234567".
    const QString pin = input ? input->property("text").toString().trimmed() : QString();
    if (pin.isEmpty()) return;
    // Set before the exchange starts, so that an answer which resets it always comes afterwards.
    SetConfirming(true);
    _TwitterService->continueGrantWithVerifier(pin);
}

void TwitterControl::Tweet()
{
    if (IsFinished() || !_TwitterService) return;
    // The PIN has been accepted, so the sign-in page closes before the post goes out.
    SetSignInURL({});
    // The form is encoded here, every reserved character included: Qt's own form encoding leaves
    // "+" as it is, which the network reads as a blank (and the signature then no longer matches).
    const QByteArray body = "status=" + QUrl::toPercentEncoding(PostData().toStringTwitter());
    PostForm(
        _Endpoints.StatusUpdate, body,
        [service = _TwitterService](QNetworkRequest& request, const QByteArray& form) {
            // OAuth 1.0a signs the verb and the form fields along with the address, so the same
            // encoded bytes are handed over here. A status of "a+b c" is sent as
            // "status=a%2Bb%20c".
            service->prepareRequest(&request, QByteArrayLiteral("POST"), form);
        },
        {}, TEXT_SUCCESS, QStringLiteral("tweeted"), QStringLiteral("tweet refused"));
}

void TwitterControl::SignOut()
{
    SetConfirming(false);
    // Finish and UnloadControl both call this, so a second call must find nothing left to do.
    if (!_TwitterService) return;
    // Both objects are cut off first, so a late answer can neither start a tweet nor reach the
    // refusal handler, which uses _TwitterService without a null test.
    _TwitterService->disconnect(this);
    _ReplyHandler->disconnect(this);
    _TwitterService->setTokenCredentials(QString(), QString());
    // Deferred because a refused token request reaches this point from inside the reply handler's
    // own signal.
    _TwitterService->deleteLater();
    _TwitterService = nullptr;
    _ReplyHandler = nullptr;
}

} // namespace Tavlo::Viewer
