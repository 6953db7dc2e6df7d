#pragma once
// FeedFiller: fills the parts of a content that name a feed instead of holding data: a "Weather"
// element with a place (name, latitude, longitude) gets the forecast, an "RSS" element with a
// "feed" address gets the newest news items. Feeds come from their caches; a device's answer never
// waits longer than the fetch time-out, and with nothing fetched yet the element goes as it is.
// Elements that hold their data are left alone.
#include "ClientSnapshot.h"
#include "FeedCache.h"
#include "NewsFeed.h"
#include "WeatherFeed.h"

#include <QUrl>
#include <memory>
#include <mutex>
#include <vector>

namespace Tavlo::Service {

struct FeedRef
{
    enum class Kind { Weather, News } kind;
    QString key; // the cache entry
    QUrl url;
};

class FeedFiller
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Deployment settings; FromEnvironment reads TAVLO_WEATHER_URL, TAVLO_FEED_BASE,
    // TAVLO_FEED_MAX_AGE (seconds), TAVLO_FEED_ITEMS and TAVLO_FEED_TIMEOUT_MS.
    struct Settings
    {
        QUrl weatherUrl; // the forecast address (a path alone: on this service); empty: no weather
        QUrl feedBase;   // relative "feed" addresses resolve against it; empty: the client's feeds/
        int timeoutMs = FeedFetcher::DefaultTimeoutMs;
        qint64 maxAgeMs = 30 * 60 * 1000;
        qint64 retryMs = 60 * 1000;
        int maxItems = 20;
        int forecastDays = 6;
        bool allowPrivateFetch = false; // also fetch from loopback and private addresses
        static Settings FromEnvironment();
    };

    explicit FeedFiller(Settings settings, FeedCache<int>::Clock clock = {});
    ~FeedFiller();

    const Settings& Setting() const { return _Settings; }
    // Where this service answers, "http(s)://host:port"; relative feeds of a client resolve below it.
    void SetOwnAddress(const QString& base) { _OwnAddress = base; }
    void SetLocalResolver(FeedFetcher::LocalResolver resolver);

    // Whether the content has an element this class fills (checked once per content at load).
    static bool NeedsFilling(const Util::XmlElement& content);

    // The feeds a content names, in document order.
    std::vector<FeedRef> Refs(const Util::XmlElement& content, int appId) const;
    // Starts, without waiting, the fetches every content of the client needs, once per revision:
    // by the time a device opens the weather or the news, they are in.
    void Warm(const ClientSnapshot& client);
    // Starts the fetches the feeds need and waits, until the deadline, for those with nothing
    // yet. Returns the stamp of what the caches hold then.
    QByteArray Prepare(const std::vector<FeedRef>& refs, Deadline deadline);
    // True when the caches hold now what stamp says they held, without waiting (stale entries
    // are fetched in the background); makes no text, as it runs for every kept answer.
    bool StampHolds(const std::vector<FeedRef>& refs, QByteArrayView stamp);
    // Fills content (a copy of the stored one) from the caches; language is the content's tag.
    // requestOrigin ("scheme://host[:port]", checked) is where the device reached this service:
    // addresses in feeds served here are made absolute against it, as the device sees the service.
    void Fill(Util::XmlElement content, int appId, const QString& language,
              const QString& requestOrigin) const;

    Deadline DeadlineFromNow() const
    {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(_Settings.timeoutMs);
    }

private:
    // Starts the fetch the feed needs; returns its serial and whether it holds data.
    std::pair<quint64, bool> Refresh(const FeedRef& ref);
    std::optional<FeedRef> RefOf(const Util::XmlElement& element, int appId) const;

    Settings _Settings;
    QString _OwnAddress;
    std::unique_ptr<FeedFetcher> _Fetcher;
    std::unique_ptr<FeedCache<WeatherFeed::Report>> _Weather;
    std::unique_ptr<FeedCache<std::vector<NewsFeed::Item>>> _News;
    // The feeds of the contents seen, by their root node; each entry holds its content, so the
    // node cannot be freed and its address given to another content meanwhile.
    struct KnownRefs
    {
        Util::XmlElement content;
        int appId = 0;
        QString ownAddress;
        std::vector<FeedRef> refs;
    };
    std::mutex _WarmedMutex;
    QSet<QPair<int, qint64>> _Warmed; // app id and revision
    mutable std::mutex _KnownMutex;
    mutable QHash<const void*, KnownRefs> _Known;
};

} // namespace Tavlo::Service
