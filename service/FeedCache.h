#pragma once
// FeedCache: what a feed said last, per address, for a configurable time. A stale or missing entry
// is fetched again in the background; a caller that has nothing yet may wait for that fetch until a
// deadline of its own, and otherwise takes what is there. A failed or unreadable answer keeps the
// last good data and is logged once, until the feed reads well again; it is retried after a pause.
// Thread-safe: answers arrive on the fetcher's thread.
#include "FeedFetcher.h"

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
    // The feed's body read into T; nullopt with *error set when it cannot be read.
    using Parse = std::function<std::optional<T>(const QByteArray& body, QString* error)>;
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
        : _Fetcher(fetcher), _Kind(std::move(kind)), _Parse(std::move(parse)), _Options(options),
          _Clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    {
    }

    void SetOptions(Options options)
    {
        std::lock_guard lock(_Mutex);
        _Options = options;
    }

    // Starts a fetch of url under key when the entry is missing or stale, none is under way and
    // the last failure is long enough ago. Returns what the entry holds now.
    Current Refresh(const QString& key, const QUrl& url)
    {
        {
            std::lock_guard lock(_Mutex);
            Entry& e = _Entries[key];
            const qint64 now = _Clock();
            const bool fresh = e.data && now - e.fetchedAt < _Options.maxAgeMs;
            const bool resting = e.failedAt && now - *e.failedAt < _Options.retryMs;
            if (fresh || e.inFlight || resting) return {e.data, e.serial};
            e.inFlight = true;
        }
        _Fetcher.Get(url, [this, key, url](FeedFetcher::Result r) { Arrived(key, url, std::move(r)); });
        return Peek(key); // a local answer is in already
    }

    // What the entry holds; when it holds nothing and a fetch is under way, waits for that fetch
    // until the deadline.
    Current Get(const QString& key, Deadline deadline)
    {
        std::unique_lock lock(_Mutex);
        _Changed.wait_until(lock, deadline, [&] {
            auto it = _Entries.constFind(key);
            return it == _Entries.constEnd() || it->data || !it->inFlight;
        });
        return CurrentOf(key);
    }

    Current Peek(const QString& key) const
    {
        std::lock_guard lock(_Mutex);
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

    Current CurrentOf(const QString& key) const
    {
        auto it = _Entries.constFind(key);
        if (it == _Entries.constEnd()) return {};
        return {it->data, it->serial};
    }

    void Arrived(const QString& key, const QUrl& url, FeedFetcher::Result r)
    {
        // Parsed outside the lock: other requests go on reading the cache meanwhile.
        QString error = r.error;
        std::optional<T> parsed;
        if (r.ok) parsed = _Parse(r.body, &error);
        std::lock_guard lock(_Mutex);
        Entry& e = _Entries[key];
        e.inFlight = false;
        if (parsed) {
            e.data = std::make_shared<const T>(std::move(*parsed));
            ++e.serial;
            e.fetchedAt = _Clock();
            e.failedAt.reset();
            e.logged = false;
        } else {
            e.failedAt = _Clock();
            if (!e.logged) {
                e.logged = true;
                qWarning().noquote() << _Kind << url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                     << "failed, keeping the last good answer:" << error;
            }
        }
        _Changed.notify_all();
    }

    FeedFetcher& _Fetcher;
    const QString _Kind;
    const Parse _Parse;
    Options _Options;
    const Clock _Clock;
    mutable std::mutex _Mutex;
    std::condition_variable _Changed;
    QHash<QString, Entry> _Entries;
};

} // namespace Tavlo::Service
