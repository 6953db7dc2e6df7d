/*
 * Keeps counts in fixed arrays indexed by enum value and renders them as text on demand. A request
 * is first sorted into a kind by its route, then counted once by status and once by duration. Text
 * walks the arrays in a fixed order, writing a header before the samples of a metric, and finishes
 * with the gauges, whose values come from callbacks. The arrays are read without a lock, while one
 * mutex guards the gauge list, both when it changes and when its callbacks run.
 */
#include "Metrics.h"

#include <cmath>
#include <cstdio>

namespace Tavlo::Service {

namespace {
// Indexed by enum value, so the order must follow Kind and Cache in the header. The assertions
// below catch a missing name but not two swapped ones.
const char* const KindNames[] = {"wsdl", "soap", "image", "maps", "pages", "files", "probe", "other"};
const char* const CacheNames[] = {"soap_answers", "answer_records", "decoded_pictures"};
static_assert(std::size(KindNames) == size_t(Metrics::Kind::Count));
static_assert(std::size(CacheNames) == size_t(Metrics::Cache::Count));

void Number(QByteArray& out, double v)
{
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v > 0 ? "+Inf" : "-Inf";
    } else if (v == std::floor(v) && std::fabs(v) < 1e15) {
        out += QByteArray::number(qint64(v));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        out += text;
    }
}

void Head(QByteArray& out, const char* name, const char* type, const char* help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// labels is written as it stands, without escaping, so the caller passes the finished form, such
// as cache="soap_answers". Empty labels leave out the braces.
void Sample(QByteArray& out, const char* name, const QByteArray& labels, double value)
{
    out += name;
    if (!labels.isEmpty()) out += '{' + labels + '}';
    out += ' ';
    Number(out, value);
    out += '\n';
}
} // namespace

Metrics& Metrics::Global()
{
    static Metrics metrics;
    return metrics;
}

Metrics::Metrics() = default;

Metrics::Kind Metrics::KindOf(const QByteArray& method, const QString& routePath)
{
    // Any method but POST on this route counts as Wsdl, HEAD included.
    if (routePath == u"/Service.asmx") return method == "POST" ? Kind::Soap : Kind::Wsdl;
    if (routePath == u"/Image.ashx") return Kind::Image;
    if (routePath.startsWith(u"/Maps/")) return Kind::Maps;
    if (routePath.startsWith(u"/pages/")) return Kind::Pages;
    if (routePath.startsWith(u"/clients/")) return Kind::Files;
    if (routePath == u"/healthz" || routePath == u"/readyz" || routePath == u"/metrics") return Kind::Probe;
    return Kind::Other;
}

const char* Metrics::Name(Kind kind)
{
    // The range check also covers Count itself, which has no entry in the table.
    return size_t(kind) < std::size(KindNames) ? KindNames[size_t(kind)] : "other";
}

void Metrics::Request(Kind kind, int status, qint64 micros)
{
    const size_t k = size_t(kind) < size_t(Kind::Count) ? size_t(kind) : size_t(Kind::Other);
    // Slot 0 collects each status outside 1 to 599, and Text writes it as status "other".
    _Requests[k][status > 0 && status < Statuses ? size_t(status) : 0].fetch_add(1,
                                                                                 std::memory_order_relaxed);
    const double seconds = double(std::max<qint64>(micros, 0)) / 1e6;
    size_t bucket = 0;
    // Bounds are inclusive: 5000 microseconds is 0.005 s and stops at index 3, whose bound is
    // 0.005. A request of 12 s passes all the bounds and lands in the extra last slot, the +Inf
    // one.
    while (bucket < Buckets.size() && seconds > Buckets[bucket])
        ++bucket;
    _Latency[k].counts[bucket].fetch_add(1, std::memory_order_relaxed);
    _Latency[k].sumMicros.fetch_add(quint64(std::max<qint64>(micros, 0)), std::memory_order_relaxed);
}

void Metrics::AddGauge(const QByteArray& name, const QByteArray& help, const QByteArray& labels,
                       std::function<double()> read)
{
    std::lock_guard lock(_GaugeMutex);
    _Gauges.push_back({name, help, labels, std::move(read)});
}

// Text holds the same mutex while it calls the callbacks, so once this returns none of the removed
// ones is still running and the objects they refer to may be destroyed.
void Metrics::ClearGauges()
{
    std::lock_guard lock(_GaugeMutex);
    _Gauges.clear();
}

QByteArray Metrics::Text() const
{
    QByteArray out;
    out.reserve(16 * 1024);
    // Each counter is loaded on its own while other threads go on counting, so the text is not a
    // snapshot of one instant.
    auto load = [](const std::atomic<quint64>& a) { return double(a.load(std::memory_order_relaxed)); };

    Head(out, "tavlo_http_requests_total", "counter", "Requests answered, by kind and status.");
    // Zero counts are skipped; otherwise each kind would write 600 lines, nearly all of them 0.
    for (size_t k = 0; k < size_t(Kind::Count); ++k)
        for (int s = 0; s < Statuses; ++s)
            if (const double n = load(_Requests[k][size_t(s)]))
                Sample(out, "tavlo_http_requests_total",
                       QByteArray("kind=\"") + KindNames[k] + "\",status=\"" +
                           (s ? QByteArray::number(s) : QByteArray("other")) + '"',
                       n);

    Head(out, "tavlo_http_request_duration_seconds", "histogram",
         "Time from a request read to its answer sent, by kind.");
    for (size_t k = 0; k < size_t(Kind::Count); ++k) {
        const Histogram& h = _Latency[k];
        double total = 0;
        for (const auto& c : h.counts)
            total += load(c);
        if (total == 0) continue;
        const QByteArray kind = QByteArray("kind=\"") + KindNames[k] + '"';
        // Request stores each duration in one bucket only, while the format wants cumulative
        // buckets, so the sum is built here: stored counts 2, 1, 0 are written as 2, 3, 3.
        double running = 0;
        for (size_t b = 0; b <= Buckets.size(); ++b) {
            running += load(h.counts[b]);
            QByteArray le;
            if (b < Buckets.size())
                Number(le, Buckets[b]);
            else
                le = "+Inf";
            Sample(out, "tavlo_http_request_duration_seconds_bucket", kind + ",le=\"" + le + '"', running);
        }
        Sample(out, "tavlo_http_request_duration_seconds_sum", kind, load(h.sumMicros) / 1e6);
        Sample(out, "tavlo_http_request_duration_seconds_count", kind, total);
    }

    Head(out, "tavlo_http_busy_total", "counter",
         "Requests answered 503 at once because their worker queue was full, by kind.");
    for (size_t k = 0; k < size_t(Kind::Count); ++k)
        if (const double n = load(_Busy[k]))
            Sample(out, "tavlo_http_busy_total", QByteArray("kind=\"") + KindNames[k] + '"', n);

    Head(out, "tavlo_cache_hits_total", "counter", "Lookups answered from a cache.");
    for (size_t c = 0; c < size_t(Cache::Count); ++c)
        Sample(out, "tavlo_cache_hits_total", QByteArray("cache=\"") + CacheNames[c] + '"', load(_Hits[c]));
    Head(out, "tavlo_cache_misses_total", "counter", "Lookups a cache could not answer.");
    for (size_t c = 0; c < size_t(Cache::Count); ++c)
        Sample(out, "tavlo_cache_misses_total", QByteArray("cache=\"") + CacheNames[c] + '"',
               load(_Misses[c]));
    Head(out, "tavlo_cache_hit_ratio", "gauge", "Hits of all lookups since the start (0 before the first).");
    for (size_t c = 0; c < size_t(Cache::Count); ++c) {
        // Three hits and one miss give 0.75. The check on all avoids 0 / 0, which would be written
        // as NaN.
        const double hits = load(_Hits[c]), all = hits + load(_Misses[c]);
        Sample(out, "tavlo_cache_hit_ratio", QByteArray("cache=\"") + CacheNames[c] + '"',
               all ? hits / all : 0);
    }

    struct Plain
    {
        Counter counter;
        const char* name;
        const char* help;
        const char* labels;
    };
    // A null help marks a further sample of the metric above it, so the news row must stay
    // directly after the weather row, whose header it shares.
    static const Plain plain[] = {
        {Counter::DatabaseErrors, "tavlo_database_errors_total", "Database statements that failed.", ""},
        {Counter::DatabaseReconnects, "tavlo_database_reconnects_total",
         "Database connections opened again after a failure.", ""},
        {Counter::WeatherFetchFailures, "tavlo_fetch_failures_total",
         "Forecast and news feed fetches that failed or could not be read.", "feed=\"weather\""},
        {Counter::NewsFetchFailures, "tavlo_fetch_failures_total", nullptr, "feed=\"news\""},
        {Counter::StorageRefusals, "tavlo_storage_refusals_total",
         "Submissions answered StorageFailure because the database refused them.", ""},
    };
    for (const Plain& p : plain) {
        if (p.help) Head(out, p.name, "counter", p.help);
        Sample(out, p.name, p.labels, load(_Counters[size_t(p.counter)]));
    }

    // Held until the text is done, callbacks included. A read callback must therefore not call
    // AddGauge, ClearGauges or Text on this object, as the mutex is not recursive.
    std::lock_guard lock(_GaugeMutex);
    QByteArray last;
    for (const Gauge& g : _Gauges) {
        // A header is written only when the name differs from the previous gauge's, so neighbours
        // with one name share the first one's help text.
        if (g.name != last) {
            Head(out, g.name.constData(), "gauge", g.help.constData());
            last = g.name;
        }
        // An empty std::function would throw when called, so such a gauge reads as 0.
        Sample(out, g.name.constData(), g.labels, g.read ? g.read() : 0);
    }
    return out;
}

} // namespace Tavlo::Service
