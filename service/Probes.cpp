/*
 * Answers health, readiness and metrics requests from state that a background thread refreshes.
 * The constructor starts that thread, which runs the database check outside the mutex and then
 * stores outcome, reason and time together under it. Request handlers and the readiness gauge only
 * read that stored state, so they never wait for a query. The destructor stops and joins the
 * thread before it clears the gauges, whose callbacks point back into this object.
 */
#include "Probes.h"

#include "Database.h"
#include "Metrics.h"
#include "ServiceServer.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <memory>

namespace Tavlo::Service {

namespace {
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A peer on this machine that no proxy speaks for.
bool LocalAndDirect(const HttpRequest& request)
{
    bool mapped = false;
    const quint32 v4 = request.peer.toIPv4Address(&mapped);
    const QHostAddress peer = mapped ? QHostAddress(v4) : request.peer;
    return peer.isLoopback() && request.Header("forwarded").isEmpty() &&
           request.Header("x-forwarded-for").isEmpty() && request.Header("x-real-ip").isEmpty();
}

thread_local std::unique_ptr<Database> checkDb; // the checking thread's connection
} // namespace

Probes::Probes(QString dbAddress) : _DbAddress(std::move(dbAddress))
{
    Metrics::Global().AddGauge("tavlo_ready", "1 when the last readiness check passed, else 0.", {},
                               [this] { return Ready(nullptr) ? 1.0 : 0.0; });
    _Thread = std::thread([this] { Run(); });
}

Probes::~Probes()
{
    {
        // Set under the mutex so that the thread cannot miss it between testing the flag and going
        // to sleep. The join still waits for a check already running.
        std::lock_guard lock(_Mutex);
        _Stopping = true;
    }
    _Wake.notify_all();
    _Thread.join();
    Metrics::Global().ClearGauges();
}

void Probes::Watch(ServiceServer& server)
{
    Metrics& m = Metrics::Global();
    const QByteArray queue = "tavlo_worker_queue_depth";
    const QByteArray queueHelp = "Requests waiting for a worker, by pool.";
    // Both pools report under one metric name and differ only in the label. The callbacks hold the
    // server by reference.
    m.AddGauge(queue, queueHelp, "pool=\"content\"",
               [&server] { return double(server.Queued(ServiceServer::Pool::Content)); });
    m.AddGauge(queue, queueHelp, "pool=\"pictures\"",
               [&server] { return double(server.Queued(ServiceServer::Pool::Pictures)); });
    m.AddGauge("tavlo_open_connections", "Connections open on the public listener.", {},
               [&server] { return double(server.Connections()); });
    m.AddGauge("tavlo_requests_in_flight", "Requests read and not yet answered.", {},
               [&server] { return double(server.InFlight()); });
}

void Probes::AddTo(const Router& route, bool localOnly)
{
    // Wraps each handler with the peer test and the no-store header. A refused peer gets a plain
    // 404, as if the path did not exist.
    auto guarded = [localOnly](std::function<HttpReply(const HttpRequest&)> answer) {
        return [localOnly, answer = std::move(answer)](const HttpRequest& request) {
            if (localOnly && !LocalAndDirect(request)) return HttpReply::Text("not found\n", 404);
            HttpReply reply = answer(request);
            reply.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
            return reply;
        };
    };
    route(QStringLiteral("/healthz"), guarded([](const HttpRequest&) { return HttpReply::Text("ok\n"); }));
    route(QStringLiteral("/readyz"), guarded([this](const HttpRequest&) {
              QString why;
              if (Ready(&why)) return HttpReply::Text("ready\n");
              return HttpReply::Text("not ready: " + why.toUtf8() + '\n', 503);
          }));
    route(QStringLiteral("/metrics"), guarded([](const HttpRequest&) {
              return HttpReply{200,
                               QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
                               Metrics::Global().Text(),
                               {}};
          }));
}

bool Probes::Ready(QString* why) const
{
    std::lock_guard lock(_Mutex);
    // Zero means no check has finished yet. A check stored at 10000 counts up to 15000 and fails
    // from 15001, so a query that hangs turns readiness off by itself.
    const bool fresh = _CheckedAtMs && SteadyMs() - _CheckedAtMs <= StaleMs;
    if (why) *why = !fresh && _CheckedAtMs ? QStringLiteral("the last check is too old") : _Why;
    return _Ready && fresh;
}

bool Probes::CheckOnce(QString* why)
{
    try {
        if (!checkDb) checkDb = std::make_unique<Database>(_DbAddress, Database::Open::Existing);
        QSqlQuery q(checkDb->Connection());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM clients")) || !q.next()) {
            *why = QStringLiteral("the database does not answer: ") + Database::CauseOf(q.lastError());
            checkDb.reset(); // opened anew next time
            return false;
        }
        // The database did answer here, so the connection is kept for the next round.
        if (q.value(0).toLongLong() < 1) {
            *why = QStringLiteral("no client imported");
            return false;
        }
        return true;
    } catch (const std::exception&) {
        *why = QStringLiteral("the database cannot be opened");
        checkDb.reset();
        return false;
    }
}

void Probes::Run()
{
    for (;;) {
        QString why;
        const bool ready = CheckOnce(&why);
        // Locked only after the check, so a slow query does not block Ready.
        std::unique_lock lock(_Mutex);
        _Ready = ready;
        _Why = why;
        _CheckedAtMs = SteadyMs();
        // The wait releases the mutex and returns true only when stopping. A stop requested during
        // the check is seen at once, without sleeping first.
        if (_Wake.wait_for(lock, std::chrono::seconds(1), [this] { return _Stopping; })) break;
    }
    // The connection has to be closed on the thread that opened it.
    checkDb.reset();
}

} // namespace Tavlo::Service
