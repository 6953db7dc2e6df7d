/*
 * Stands between the token requests, the web view and Qt's OAuth flow: good token answers go on to
 * the base class, failed ones become requestRefused, and a matching redirect becomes
 * callbackReceived.
 */
#include "OAuthReplyHandler.h"

#include <QNetworkReply>
#include <QUrlQuery>

namespace Tavlo::Viewer {

OAuthReplyHandler::OAuthReplyHandler(const QString& callback, QObject* parent)
    : QOAuthOobReplyHandler(parent), _Callback(callback)
{
}

void OAuthReplyHandler::networkReplyFinished(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        emit requestRefused(status);
        return;
    }
    QOAuthOobReplyHandler::networkReplyFinished(reply);
}

bool OAuthReplyHandler::IsRedirect(const QUrl& url) const
{
    const QUrl redirect(_Callback);
    // "oob" parses as a relative address, so with that callback no address matches.
    if (!redirect.isValid() || redirect.isRelative()) return false;
    return url.scheme() == redirect.scheme() && url.host() == redirect.host() &&
           url.port(-1) == redirect.port(-1) && url.path() == redirect.path();
}

bool OAuthReplyHandler::TakeRedirect(const QUrl& url)
{
    if (!IsRedirect(url)) return false;
    QVariantMap values;
    // The fragment is read after the query, so its value wins when both carry the same key.
    for (const QUrlQuery& part :
         {QUrlQuery(url.query(QUrl::FullyEncoded)), QUrlQuery(url.fragment(QUrl::FullyEncoded))})
        for (const auto& [key, value] : part.queryItems(QUrl::FullyDecoded))
            values.insert(key, value);
    emit callbackReceived(values);
    return true;
}

} // namespace Tavlo::Viewer
