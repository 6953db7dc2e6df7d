/*
 * Finds the elements that name a feed but hold no data, works out an address for each, and writes
 * what the caches hold into them. RefOf is the shared step: Refs lists a content's feeds with it
 * and Fill repeats it to find the same cache entries, so both depend on the same app id and own
 * address. Warm, Prepare and StampHolds start fetches through Refresh, while Fill only peeks.
 * Prepare joins the cache serials into a stamp, and StampHolds later compares that stamp with the
 * serials of the moment.
 */
#include "FeedFiller.h"

#include "Util/NumberText.h"

#include <QProcessEnvironment>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Tavlo::Service {

namespace {

bool HasElementChild(const pugi::xml_node& n, const char* name)
{
    // A null name matches any element. Text and comments do not count, so a "Weather" holding only
    // white space still has no child here.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (!name || std::strcmp(c.name(), name) == 0)) return true;
    return false;
}

// A "Weather" with a place and no data of its own, or an "RSS" with a feed and no items.
bool Fillable(const pugi::xml_node& n)
{
    if (n.type() != pugi::node_element) return false;
    // The coordinates only have to be present here. RefOf checks their range, so a latitude of 95
    // is fillable yet gets no feed.
    if (std::strcmp(n.name(), "Weather") == 0)
        return n.attribute("latitude") && n.attribute("longitude") && !HasElementChild(n, nullptr);
    // A missing attribute reads as an empty string in pugixml, so the dereference is valid and
    // yields 0. Children other than "RSSNews" do not stop the filling.
    if (std::strcmp(n.name(), "RSS") == 0)
        return *n.attribute("feed").value() && !HasElementChild(n, "RSSNews");
    return false;
}

// Visits the fillable descendants in document order. pugixml's traverse does not pass the starting
// node to for_each, so content itself is not tested.
template <typename Visit> void ForEachFillable(const Util::XmlElement& content, Visit visit)
{
    struct Walker : pugi::xml_tree_walker
    {
        Visit* visit;
        bool for_each(pugi::xml_node& n) override
        {
            if (Fillable(n)) (*visit)(n);
            // Returning false would end the whole walk, not just skip this node's children.
            return true;
        }
    } walker;
    walker.visit = &visit;
    content.Node().traverse(walker);
}

std::optional<double> Coordinate(const pugi::xml_node& n, const char* name, double limit)
{
    const double v = Util::NumberText::Parse(n.attribute(name).value());
    if (!std::isfinite(v) || std::abs(v) > limit) return std::nullopt;
    return v;
}

} // namespace

FeedFiller::Settings FeedFiller::Settings::FromEnvironment()
{
    // A variable that is unset, not a number or out of range leaves the default from Settings. An
    // age of 0 is accepted, while items and time-out must be at least 1. An age of 600 becomes
    // 600000 ms.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Settings s;
    s.weatherUrl = QUrl(env.value(QStringLiteral("TAVLO_WEATHER_URL")));
    s.feedBase = QUrl(env.value(QStringLiteral("TAVLO_FEED_BASE")));
    bool ok = false;
    if (const qint64 age = env.value(QStringLiteral("TAVLO_FEED_MAX_AGE")).toLongLong(&ok); ok && age >= 0)
        s.maxAgeMs = age * 1000;
    if (const int items = env.value(QStringLiteral("TAVLO_FEED_ITEMS")).toInt(&ok); ok && items > 0)
        s.maxItems = items;
    if (const int ms = env.value(QStringLiteral("TAVLO_FEED_TIMEOUT_MS")).toInt(&ok); ok && ms > 0)
        s.timeoutMs = ms;
    return s;
}

// The fetcher has to exist before the caches, which are built with a reference to it.
FeedFiller::FeedFiller(Settings settings, FeedCache<int>::Clock clock)
    : _Settings(std::move(settings)), _Fetcher(std::make_unique<FeedFetcher>(_Settings.timeoutMs))
{
    if (_Settings.allowPrivateFetch) _Fetcher->SetAddressPolicy(&FeedFetcher::AnyAddress);
    const FeedCache<int>::Options options{_Settings.maxAgeMs, _Settings.retryMs};
    _Weather = std::make_unique<FeedCache<WeatherFeed::Report>>(
        *_Fetcher, QStringLiteral("weather"),
        [](const FeedFetcher::Result& r, QString* error) { return WeatherFeed::Parse(r.body, error); },
        FeedCache<WeatherFeed::Report>::Options{options.maxAgeMs, options.retryMs}, clock);
    _News = std::make_unique<FeedCache<std::vector<NewsFeed::Item>>>(
        *_Fetcher, QStringLiteral("news feed"),
        [](const FeedFetcher::Result& r, QString* error) {
            return NewsFeed::Parse(r.body, error, r.contentType);
        },
        FeedCache<std::vector<NewsFeed::Item>>::Options{options.maxAgeMs, options.retryMs}, clock);
}

// Members are destroyed in reverse order of declaration, so without this body both caches would go
// before the fetcher.
FeedFiller::~FeedFiller()
{
    // The network thread first: its answers write into the caches.
    _Fetcher.reset();
}

void FeedFiller::SetLocalResolver(FeedFetcher::LocalResolver resolver)
{
    _Fetcher->SetLocalResolver(std::move(resolver));
}

bool FeedFiller::NeedsFilling(const Util::XmlElement& content)
{
    bool found = false;
    ForEachFillable(content, [&](const pugi::xml_node&) { found = true; });
    return found;
}

// Expects an element that passed Fillable: whatever is not a "Weather" is read as a news feed. The
// key is the full address, so elements that lead to the same address share one cache entry.
std::optional<FeedRef> FeedFiller::RefOf(const Util::XmlElement& element, int appId) const
{
    const pugi::xml_node n = element.Node();
    if (std::strcmp(n.name(), "Weather") == 0) {
        const auto lat = Coordinate(n, "latitude", 90);
        const auto lon = Coordinate(n, "longitude", 180);
        if (!lat || !lon || _Settings.weatherUrl.isEmpty()) return std::nullopt;
        // A path alone names a file on this service (the demo's forecast).
        const QUrl forecast = _Settings.weatherUrl.isRelative()
                                  ? QUrl(_OwnAddress).resolved(_Settings.weatherUrl)
                                  : _Settings.weatherUrl;
        const QUrl url = WeatherFeed::RequestUrl(forecast, *lat, *lon, _Settings.forecastDays);
        return FeedRef{FeedRef::Kind::Weather, url.toString(), url};
    }
    const QString feed = QString::fromUtf8(n.attribute("feed").value()).trimmed();
    QUrl base = _Settings.feedBase;
    // The closing slash matters, as resolving replaces what follows the last one: for app 7,
    // "news.xml" becomes /clients/7/feeds/news.xml. A feed with a scheme of its own ignores the
    // base.
    if (base.isEmpty()) base = QUrl(_OwnAddress + QStringLiteral("/clients/%1/feeds/").arg(appId));
    const QUrl url = base.resolved(QUrl(feed));
    return FeedRef{FeedRef::Kind::News, url.toString(), url};
}

std::vector<FeedRef> FeedFiller::Refs(const Util::XmlElement& content, int appId) const
{
    const void* node = content.Node().internal_object();
    {
        std::lock_guard lock(_KnownMutex);
        const auto it = _Known.constFind(node);
        // The own address is compared too, because relative feeds and a relative forecast address
        // resolve against it.
        if (it != _Known.constEnd() && it->content == content && it->appId == appId &&
            it->ownAddress == _OwnAddress)
            return it->refs;
    }
    // Worked out without the lock, so a long walk does not hold up other threads. Two of them may
    // do the same work, and the later insert replaces an equal entry.
    std::vector<FeedRef> refs;
    ForEachFillable(content, [&](const pugi::xml_node& n) {
        if (auto ref = RefOf(content.Wrap(n), appId)) refs.push_back(*ref);
    });
    std::lock_guard lock(_KnownMutex);
    // Clearing also lets go of the contents the entries hold. The map never grows past 4097
    // entries.
    if (_Known.size() > 4096) _Known.clear();
    _Known.insert(node, {content, appId, _OwnAddress, refs});
    return refs;
}

void FeedFiller::Warm(const ClientSnapshot& client)
{
    const QPair<int, qint64> key{client.appId, client.revision};
    {
        // Every worker sees a new revision at once: one of them claims it, the fetches start after.
        std::lock_guard lock(_WarmedMutex);
        if (_Warmed.contains(key)) return;
        // Forgetting the claimed revisions only means that one may be warmed a second time.
        if (_Warmed.size() > 1024) _Warmed.clear();
        _Warmed.insert(key);
    }
    for (const qint64 content : client.withFeeds)
        for (const FeedRef& ref : Refs(client.contents.value(content), client.appId))
            Refresh(ref);
}

std::pair<quint64, bool> FeedFiller::Refresh(const FeedRef& ref)
{
    if (ref.kind == FeedRef::Kind::Weather) {
        const auto c = _Weather->Refresh(ref.key, ref.url);
        return {c.serial, bool(c.data)};
    }
    const auto c = _News->Refresh(ref.key, ref.url);
    return {c.serial, bool(c.data)};
}

// The first pass starts every fetch before anything waits, so the waits overlap. Serials 12 and 7
// give the stamp "12,7,", and no feeds give an empty one.
QByteArray FeedFiller::Prepare(const std::vector<FeedRef>& refs, Deadline deadline)
{
    QByteArray stamp;
    bool missing = false;
    for (const FeedRef& ref : refs) {
        const auto [serial, held] = Refresh(ref);
        missing = missing || !held;
        stamp += QByteArray::number(serial) + ',';
    }
    if (!missing) return stamp;
    // Only a feed seen for the first time (or never read well) waits, and only until the deadline.
    stamp.clear();
    // All serials are read again, since any may have moved on during the wait. The deadline is one
    // point in time shared by all feeds, not a time-out for each.
    for (const FeedRef& ref : refs) {
        const quint64 serial = ref.kind == FeedRef::Kind::Weather ? _Weather->Get(ref.key, deadline).serial
                                                                  : _News->Get(ref.key, deadline).serial;
        stamp += QByteArray::number(serial) + ',';
    }
    return stamp;
}

bool FeedFiller::StampHolds(const std::vector<FeedRef>& refs, QByteArrayView stamp)
{
    // The stamp is each serial in decimal followed by a comma, as Prepare writes it. Every feed is
    // refreshed, also after a difference.
    bool holds = true;
    qsizetype at = 0;
    for (const FeedRef& ref : refs) {
        // The largest serial has 20 digits, so it fits, and to_chars is kept off the last place to
        // leave room for the comma.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, Refresh(ref).first).ptr;
        *end = ',';
        const QByteArrayView part(digits, end + 1 - digits);
        // The comma keeps serial 1 from matching the start of "12,". The offset only moves past
        // matched text, so it stays within the stamp.
        holds = holds && stamp.sliced(at).startsWith(part);
        if (holds) at += part.size();
    }
    // Text left over means the stamp was made for more feeds than refs has now.
    return holds && at == stamp.size();
}

void FeedFiller::Fill(Util::XmlElement content, int appId, const QString& language,
                      const QString& requestOrigin) const
{
    const QUrl origin(requestOrigin);
    // Collected first, because writing adds children to the tree the walk would still be moving
    // through.
    std::vector<pugi::xml_node> targets;
    ForEachFillable(content, [&](const pugi::xml_node& n) { targets.push_back(n); });
    for (const pugi::xml_node& n : targets) {
        Util::XmlElement element = content.Wrap(n);
        const auto ref = RefOf(element, appId);
        if (!ref) continue;
        if (ref->kind == FeedRef::Kind::Weather) {
            if (const auto report = _Weather->Peek(ref->key).data)
                WeatherFeed::Write(element, element.Attribute("name"), *report, language);
        } else if (const auto items = _News->Peek(ref->key).data) {
            QUrl base = ref->url;
            // Only feeds at this service's own host and port are moved to the origin the device
            // used; feeds from elsewhere keep their address as base. The cache key is not touched,
            // so all origins share the entry.
            if (origin.isValid() && !origin.host().isEmpty() &&
                base.authority() == QUrl(_OwnAddress).authority()) {
                base.setScheme(origin.scheme());
                base.setAuthority(origin.authority());
                base.setPath(origin.path() + base.path());
            }
            NewsFeed::Write(element, *items, _Settings.maxItems, base);
        }
    }
}

} // namespace Tavlo::Service
