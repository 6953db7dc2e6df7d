/*
 * Sends a signed form and reports its outcome through a callback. Network supplies the manager,
 * creating one if none is set, and _Owned records whether Release may delete it. PrepareRequest
 * repeats the redirect and timeout rules on the request itself, so they also hold with an injected
 * manager.
 */
#include "SocialPoster.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Tavlo::BL {

SocialPoster::SocialPoster(QObject* parent) : QObject(parent)
{
}

QNetworkAccessManager* SocialPoster::Network()
{
    if (!_Network) {
        _Network = new QNetworkAccessManager(this);
        _Network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        _Network->setTransferTimeout(RequestTimeoutMs);
        _Owned = true;
    }
    return _Network;
}

void SocialPoster::SetNetwork(QNetworkAccessManager* network)
{
    Release();
    _Network = network;
    _Owned = false;
}

void SocialPoster::Release()
{
    if (_Network && _Owned) _Network->deleteLater();
    _Network = nullptr;
    _Owned = false;
}

void SocialPoster::PrepareRequest(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(RequestTimeoutMs);
}

void SocialPoster::PostForm(const QUrl& url, const QByteArray& body, const Sign& sign, const Accepts& accepts,
                            const Done& done)
{
    QNetworkRequest request(url);
    PrepareRequest(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Signing comes after the headers are set and covers the very bytes that are posted. sign and
    // done must be callable; only accepts may be empty.
    sign(request, body);
    QNetworkReply* reply = Network()->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, accepts, done] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // A redirect is not followed, so a 302 falls outside 2xx and counts as not posted. A 200
        // whose body accepts rejects gives done(false, 200).
        const bool posted = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299 &&
                            (!accepts || accepts(answer));
        done(posted, status);
    });
}

} // namespace Tavlo::BL
