#pragma once
// FeedFetcher: GET requests for the feeds the service reads (weather, news), on a network thread of
// its own, so no request of a device waits on the network's event handling. Each fetch ends within
// the time-out; only http and https are fetched, TLS errors fail the fetch, bodies are capped.
// Addresses that name this service's own files are answered in place by the local resolver.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

namespace Tavlo::Service {

class FeedFetcher
{
public:
    struct Result
    {
        bool ok = false;
        QByteArray body;
        QString error; // why it failed, for the log
    };
    using Done = std::function<void(Result)>;
    // Answers an address in place (this service's own files), or nullopt to go to the network.
    using LocalResolver = std::function<std::optional<Result>(const QUrl&)>;

    static constexpr int DefaultTimeoutMs = 3000;
    static constexpr qint64 MaxBodyBytes = 4 * 1024 * 1024;

    explicit FeedFetcher(int timeoutMs = DefaultTimeoutMs);
    ~FeedFetcher();
    FeedFetcher(const FeedFetcher&) = delete;
    FeedFetcher& operator=(const FeedFetcher&) = delete;

    int TimeoutMs() const { return _TimeoutMs; }
    void SetLocalResolver(LocalResolver resolver) { _Local = std::move(resolver); }

    // done runs exactly once: at once for a local or refused address, else on the network thread.
    void Get(const QUrl& url, Done done);

private:
    int _TimeoutMs;
    LocalResolver _Local;
    std::thread _Thread;
    QObject* _Worker = nullptr; // lives on _Thread
};

} // namespace Tavlo::Service
