#include "FeedFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

namespace Tavlo::Service {

FeedFetcher::FeedFetcher(int timeoutMs) : _TimeoutMs(timeoutMs), _Thread(std::make_unique<QThread>())
{
    _Thread->setObjectName(QStringLiteral("feed-fetcher"));
    _Worker = new QObject;
    _Worker->moveToThread(_Thread.get());
    QObject::connect(_Thread.get(), &QThread::finished, _Worker, &QObject::deleteLater);
    _Thread->start();
}

FeedFetcher::~FeedFetcher()
{
    _Thread->quit();
    _Thread->wait();
}

void FeedFetcher::Get(const QUrl& url, Done done)
{
    if (_Local) {
        if (std::optional<Result> local = _Local(url)) {
            done(std::move(*local));
            return;
        }
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        done({false, {}, QStringLiteral("not a web address: ") + url.toString()});
        return;
    }
    const int timeout = _TimeoutMs;
    QMetaObject::invokeMethod(_Worker, [worker = _Worker, url, timeout, done = std::move(done)]() mutable {
        auto* manager = worker->findChild<QNetworkAccessManager*>();
        if (!manager) manager = new QNetworkAccessManager(worker);
        QNetworkRequest request(url);
        request.setTransferTimeout(timeout);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("tavlo-service"));
        QNetworkReply* reply = manager->get(request);
        // The transfer time-out counts silence only; a trickling server is cut off here.
        QTimer::singleShot(timeout, reply, [reply] { reply->abort(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
            if (reply->bytesAvailable() > MaxBodyBytes) reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            Result r;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError) {
                r.error = reply->errorString();
            } else if (status < 200 || status > 299) {
                r.error = QStringLiteral("HTTP status %1").arg(status);
            } else {
                r.body = reply->readAll();
                r.ok = r.body.size() <= MaxBodyBytes;
                if (!r.ok) r.error = QStringLiteral("answer too large");
            }
            done(std::move(r));
        });
    });
}

} // namespace Tavlo::Service
