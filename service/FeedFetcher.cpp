#include "FeedFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <QEventLoop>
#include <future>
#include <pthread.h>

namespace Tavlo::Service {

FeedFetcher::FeedFetcher(int timeoutMs) : _TimeoutMs(timeoutMs)
{
    // A plain thread running an event loop, joined at the end: everything it did is over by then,
    // as a thread sanitizer can see too (it cannot follow QThread::wait).
    std::promise<QObject*> started;
    std::future<QObject*> worker = started.get_future();
    _Thread = std::thread([&started] {
        pthread_setname_np(pthread_self(), "feed-fetcher");
        QEventLoop loop;
        auto* worker = new QObject; // the network manager and its replies are its children
        QObject::connect(worker, &QObject::destroyed, &loop, &QEventLoop::quit);
        started.set_value(worker);
        loop.exec();
    });
    _Worker = worker.get();
}

FeedFetcher::~FeedFetcher()
{
    _Worker->deleteLater(); // on its thread, which then ends its loop
    _Thread.join();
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
