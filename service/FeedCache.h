#pragma once
// FeedCache: what a feed said last, per address, for a configurable time. A stale or missing entry
// is fetched again in the background; a caller that has nothing yet may wait for that fetch until a
// deadline of its own, and otherwise takes what is there. A failed or unreadable answer keeps the
// last good data and is logged once, until the feed reads well again; it is retried after a pause.
// Thread-safe: answers arrive on the fetcher's thread, and may arrive after the cache is gone.
#include "FeedFetcher.h"
#include "Metrics.h"

#include <QDateTime>
#include <QHash>
#include <QtDebug>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace Tavlo::Service {

template <typename T> class FeedCache
{
public:
    // The feed's answer (its body and content type) read into T; nullopt with *error set when it
    // cannot be read.
    using Parse = std::function<std::optional<T>(const FeedFetcher::Result& answer, QString* error)>;
    using Clock = std::function<qint64()>; // ms since the epoch
    using Deadline = std::chrono::steady_clock::time_point;

    struct Options
    {
        qint64 maxAgeMs = 30 * 60 * 1000;
        qint64 retryMs = 60 * 1000; // after a failure
    };
    struct Current
    {
        std::shared_ptr<const T> data; // null before the first good answer
        quint64 serial = 0;            // grows with every good answer
    };

    FeedCache(FeedFetcher& fetcher, QString kind, Parse parse, Options options, Clock clock = {})
        : _Fetcher(fetcher), _S(std::make_shared<State>(
                                 std::move(kind), std::move(parse), options, clock ? std::move(clock) : [] {
                                     return QDateTime::currentMSecsSinceEpoch();
                                 }))
    {
    }

    // Starts a fetch of url under key when the entry is missing or stale, none is under way and
    // the last failure is long enough ago. Returns what the entry holds now.
    Current Refresh(const QString& key, const QUrl& url)
    {
        {
            std::lock_guard lock(_S->mutex);
            Entry& e = _S->entries[key];
            const qint64 now = _S->clock();
            const bool fresh = e.data && now - e.fetchedAt < _S->options.maxAgeMs;
            const bool resting = e.failedAt && now - *e.failedAt < _S->options.retryMs;
            if (fresh || e.inFlight || resting) return {e.data, e.serial};
            e.inFlight = true;
        }
        // The answer may come after this cache is gone: it writes into the state it keeps alive.
        _Fetcher.Get(
            url, [state = _S, key, url](FeedFetcher::Result r) { Arrived(*state, key, url, std::move(r)); });
        return Peek(key); // a local answer is in already
    }

    // What the entry holds; when it holds nothing and a fetch is under way, waits for that fetch
    // until the deadline.
    Current Get(const QString& key, Deadline deadline)
    {
        std::unique_lock lock(_S->mutex);
        _S->changed.wait_until(lock, deadline, [&] {
            auto it = _S->entries.constFind(key);
            return it == _S->entries.constEnd() || it->data || !it->inFlight;
        });
        return CurrentOf(key);
    }

    Current Peek(const QString& key) const
    {
        std::lock_guard lock(_S->mutex);
        return CurrentOf(key);
    }

private:
    struct Entry
    {
        std::shared_ptr<const T> data;
        quint64 serial = 0;
        qint64 fetchedAt = 0;
        std::optional<qint64> failedAt;
        bool inFlight = false;
        bool logged = false; // the current failure has been logged
    };

    struct State
    {
        State(QString k, Parse p, Options o, Clock c)
            : kind(std::move(k)), parse(std::move(p)), options(o), clock(std::move(c))
        {
        }
        const QString kind;
        const Parse parse;
        const Options options;
        const Clock clock;
        std::mutex mutex;
        std::condition_variable changed;
        QHash<QString, Entry> entries;
    };

    Current CurrentOf(const QString& key) const
    {
        auto it = _S->entries.constFind(key);
        if (it == _S->entries.constEnd()) return {};
        return {it->data, it->serial};
    }

    static void Arrived(State& s, const QString& key, const QUrl& url, FeedFetcher::Result r)
    {
        // Parsed outside the lock: other requests go on reading the cache meanwhile.
        QString error = r.error;
        std::optional<T> parsed;
        if (r.ok) parsed = s.parse(r, &error);
        std::lock_guard lock(s.mutex);
        Entry& e = s.entries[key];
        e.inFlight = false;
        if (parsed) {
            e.data = std::make_shared<const T>(std::move(*parsed));
            ++e.serial;
            e.fetchedAt = s.clock();
            e.failedAt.reset();
            e.logged = false;
        } else {
            e.failedAt = s.clock();
            Metrics::Global().Add(s.kind == u"weather" ? Metrics::Counter::WeatherFetchFailures
                                                       : Metrics::Counter::NewsFetchFailures);
            if (!e.logged) {
                e.logged = true;
                qWarning().noquote() << s.kind
                                     << url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                     << "failed, keeping the last good answer:" << error;
            }
        }
        s.changed.notify_all();
    }

    FeedFetcher& _Fetcher;
    std::shared_ptr<State> _S;
};

} // namespace Tavlo::Service
