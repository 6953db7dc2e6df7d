#pragma once
// SocialPoster: what a post to a social network needs beside the network's own sign-in flow: the
// network access of the one post, the post itself (a form the flow signs) and its outcome. The
// manager is the poster's own unless one is injected: no cookies, cache or tokens outlive the post,
// and redirects are not followed, so nothing is sent to an address that was not configured.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

namespace Tavlo::BL {

class SocialPoster : public QObject
{
    Q_OBJECT
public:
    static constexpr int RequestTimeoutMs = 30000;

    explicit SocialPoster(QObject* parent = nullptr);

    // What the sign-in flow and the post go through: the injected manager, else one made on first use.
    QNetworkAccessManager* Network();
    // A manager of someone else's (a test's recording one); the poster does not own it.
    void SetNetwork(QNetworkAccessManager* network);
    // Drops the manager made here, with whatever it held.
    void Release();

    // No redirect followed, nothing read from or kept in a cache, and the poster's timeout.
    static void PrepareRequest(QNetworkRequest& request);

    // sign: the flow's authorisation of the request and its body. accepts: whether the answer's
    // body says the post was made (none: any answer in 2xx does).
    using Sign = std::function<void(QNetworkRequest& request, const QByteArray& body)>;
    using Accepts = std::function<bool(const QByteArray& answer)>;
    // done: once, with whether the post was made and the HTTP status (0 without an answer).
    using Done = std::function<void(bool posted, int status)>;
    // Sends body, a form already encoded, to url.
    void PostForm(const QUrl& url, const QByteArray& body, const Sign& sign, const Accepts& accepts,
                  const Done& done);

private:
    QPointer<QNetworkAccessManager> _Network;
    bool _Owned = false;
};

} // namespace Tavlo::BL
