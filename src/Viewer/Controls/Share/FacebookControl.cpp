/*
 * Signs the guest in, makes one post and drops the token again. StartSignIn builds the flow and
 * asks for the sign-in page; TakeRedirect checks the address that comes back and hands it to the
 * reply handler. The flow then fetches the token and its granted signal starts Post. Failures
 * along the way end in Finish. _Flow and _ReplyHandler are set and cleared together, and null
 * means no sign-in is under way.
 */
#include "FacebookControl.h"

#include "BL/AppSettingManager.h"
#include "OAuthReplyHandler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QUrlQuery>

namespace Tavlo::Viewer {

// A null _AppID means the settings are still to come, which HasSettings() reports. An id that is
// empty but not null counts as settings received, and StartSignIn then fails with a message.
FacebookControl::FacebookControl(QQuickItem* parent)
    : SocialPostingControl(STATE_LOADING, parent), _AppID(BL::AppSettingManager::Instance().facebookAppID()),
      _Endpoints(FacebookEndpoints::FromEnvironment())
{
    // A settings answer that has not been applied yet leaves the id without any text.
    if (!BL::AppSettingManager::Instance().HasSettings()) _AppID = QString();
}

FacebookControl::~FacebookControl() = default;

QString FacebookControl::statusText() const
{
    return getCurrentSkinState() == STATE_WAIT ? QStringLiteral("Wait...") : QStringLiteral("Loading...");
}

bool FacebookControl::IsSignedIn() const
{
    return _Flow && !_Flow->token().isEmpty();
}

void FacebookControl::StartSignIn()
{
    if (!_Endpoints.IsComplete() || _AppID.isEmpty()) {
        Finish(false, TEXT_FAIL, QStringLiteral("sign-in addresses or app id not configured"));
        return;
    }
    _Flow = new QOAuth2AuthorizationCodeFlow(Network(), this);
    // The flow is the handler's parent, so deleting the flow in SignOut deletes the handler too.
    _ReplyHandler = new OAuthReplyHandler(_Endpoints.Redirect.toString(QUrl::FullyEncoded), _Flow);
    _Flow->setReplyHandler(_ReplyHandler);
    _Flow->setClientIdentifier(_AppID);
    _Flow->setAuthorizationUrl(_Endpoints.Authorize);
    _Flow->setAccessTokenUrl(_Endpoints.Token);
    _Flow->setScope(PERMISSION);

    // Connected before grant(), which emits authorizeWithBrowser with the sign-in address.
    connect(_Flow, &QAbstractOAuth::authorizeWithBrowser, this, &FacebookControl::SetSignInURL);
    connect(_Flow, &QAbstractOAuth::granted, this, &FacebookControl::Post);
    connect(_Flow, &QAbstractOAuth2::error, this, [this](const QString& error, const QString&, const QUrl&) {
        Finish(false, TEXT_FAIL, QStringLiteral("sign-in refused: ") + error);
    });
    connect(_ReplyHandler, &OAuthReplyHandler::requestRefused, this, [this](int status) {
        Finish(false, TEXT_FAIL, QStringLiteral("token refused, HTTP ") + QString::number(status));
    });
    _Flow->grant();
}

bool FacebookControl::TakeRedirect(const QUrl& url)
{
    // Also covers _Flow, which is read below without a check of its own.
    if (!_ReplyHandler) return false;
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    if (!_ReplyHandler->IsRedirect(url)) return false;
    // A redirect that carries another sign-in's state is not ours to answer.
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != _Flow->state()) {
        Finish(false, TEXT_FAIL, QStringLiteral("sign-in answer with a foreign state"));
        return true;
    }
    if (query.hasQueryItem(QStringLiteral("error"))) {
        Finish(false, TEXT_FAIL,
               QStringLiteral("sign-in cancelled: ") +
                   query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
        return true;
    }
    if (!query.hasQueryItem(QStringLiteral("code"))) {
        Finish(false, TEXT_FAIL, QStringLiteral("sign-in answer without a code"));
        return true;
    }
    return _ReplyHandler->TakeRedirect(url);
}

void FacebookControl::Post()
{
    // A grant that arrives after the control has finished must not post any more.
    if (IsFinished() || !_Flow) return;
    SetState(STATE_WAIT);
    const CommunFeatPostData& data = PostData();
    QByteArray body;
    const auto add = [&body](const char* key, const QString& value) {
        // The first field gets no separator. Values are percent-encoded, so a head "A&B" and a
        // title "C" give "message=A%26B&name=C"; an empty value is still sent, as "link=".
        if (!body.isEmpty()) body += '&';
        body += key + QByteArrayLiteral("=") + QUrl::toPercentEncoding(value);
    };
    add("message", data.Head);
    add("name", data.Title);
    add("link", data.Link);
    add("description", data.Description);
    add("picture", data.Picture);

    // The network names the post it made; an answer without an id made none.
    PostForm(
        _Endpoints.Feed, body,
        [flow = _Flow](QNetworkRequest& request, const QByteArray& form) {
            // Adds the access token to the request, so the flow has to exist until the request is
            // prepared.
            flow->prepareRequest(&request, QByteArrayLiteral("POST"), form);
        },
        [](const QByteArray& answer) {
            // Malformed JSON reads as an empty object and an id that is not a string reads as
            // empty, so both count as refused.
            return !QJsonDocument::fromJson(answer).object().value(QStringLiteral("id")).toString().isEmpty();
        },
        TEXT_SUCCESS, QStringLiteral("posted"), QStringLiteral("post refused"));
}

void FacebookControl::SignOut()
{
    if (!_Flow) return;
    // Disconnected first: clearing the token emits signals, and the flow lives on until the event
    // loop runs deleteLater. Neither may reach this control any more.
    _Flow->disconnect(this);
    _ReplyHandler->disconnect(this);
    _Flow->setToken(QString());
    _Flow->setRefreshToken(QString());
    _Flow->deleteLater();
    _Flow = nullptr;
    _ReplyHandler = nullptr;
}

} // namespace Tavlo::Viewer
