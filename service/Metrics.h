#pragma once
// Metrics: the service's counters, histograms and gauges, written in Prometheus' text exposition
// format for /metrics. Counting is lock-free (relaxed atomics), so any thread may count on the hot
// path; gauges are read when the text is made.
#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Tavlo::Service {

class Metrics
{
public:
    // What a request was, by the route that took it.
    enum class Kind { Wsdl, Soap, Image, Maps, Pages, Files, Probe, Other, Count };
    enum class Cache { SoapAnswers, AnswerRecords, DecodedPictures, Count };
    enum class Counter {
        DatabaseErrors,     // statements that failed
        DatabaseReconnects, // connections opened again after a failure
        WeatherFetchFailures,
        NewsFetchFailures,
        StorageRefusals, // submissions answered StorageFailure
        Count
    };
    // Upper bounds of the latency buckets, in seconds (+Inf follows).
    static constexpr std::array<double, 14> Buckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                    0.1,    0.25,  0.5,    1,     2.5,  5,     10};

    // The process's metrics, counted by every part of the service.
    static Metrics& Global();
    static Kind KindOf(const QByteArray& method, const QString& routePath);
    static const char* Name(Kind kind);

    Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // A finished request: its status and the microseconds from read to sent.
    void Request(Kind kind, int status, qint64 micros);
    // A request refused at once because its worker queue was full.
    void Busy(Kind kind) { _Busy[size_t(kind)].fetch_add(1, std::memory_order_relaxed); }
    void Lookup(Cache cache, bool hit)
    {
        (hit ? _Hits : _Misses)[size_t(cache)].fetch_add(1, std::memory_order_relaxed);
    }
    void Add(Counter counter, quint64 n = 1)
    {
        _Counters[size_t(counter)].fetch_add(n, std::memory_order_relaxed);
    }
    quint64 Value(Counter counter) const
    {
        return _Counters[size_t(counter)].load(std::memory_order_relaxed);
    }

    // A gauge read when the text is made. labels: the label set as written, e.g. pool="content", or
    // empty. Gauges of one name are written together, in the order they were added.
    void AddGauge(const QByteArray& name, const QByteArray& help, const QByteArray& labels,
                  std::function<double()> read);
    void ClearGauges();

    QByteArray Text() const;

private:
    static constexpr int Statuses = 600;
    std::array<std::array<std::atomic<quint64>, Statuses>, size_t(Kind::Count)> _Requests{};
    struct Histogram
    {
        std::array<std::atomic<quint64>, Buckets.size() + 1> counts{}; // per bucket, not summed up
        std::atomic<quint64> sumMicros{0};
    };
    std::array<Histogram, size_t(Kind::Count)> _Latency{};
    std::array<std::atomic<quint64>, size_t(Kind::Count)> _Busy{};
    std::array<std::atomic<quint64>, size_t(Cache::Count)> _Hits{}, _Misses{};
    std::array<std::atomic<quint64>, size_t(Counter::Count)> _Counters{};
    struct Gauge
    {
        QByteArray name, help, labels;
        std::function<double()> read;
    };
    mutable std::mutex _GaugeMutex;
    std::vector<Gauge> _Gauges;
};

} // namespace Tavlo::Service
