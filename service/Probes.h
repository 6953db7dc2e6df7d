#pragma once
// Probes: /healthz (the process answers), /readyz (the database answers and holds a client; 503
// otherwise) and /metrics (Prometheus' text format). Readiness is checked once a second on a thread
// of its own with its own connection, so a probe is answered at once on the network thread and a
// slow database never holds one up. Served on the public listener they answer only loopback peers,
// and no request a proxy forwarded.
#include "HttpMessage.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Tavlo::Service {

class ServiceServer;

class Probes
{
public:
    static constexpr qint64 StaleMs = 5000; // a readiness check older than this counts as failed

    explicit Probes(QString dbAddress);
    ~Probes();
    Probes(const Probes&) = delete;
    Probes& operator=(const Probes&) = delete;

    // Adds the gauges of a running server (queues, connections) to /metrics; it must outlive every
    // listener that serves the probes.
    void Watch(ServiceServer& server);
    using Router = std::function<void(const QString& path, std::function<HttpReply(const HttpRequest&)>)>;
    // Adds the three routes through route; localOnly: answered only to loopback peers.
    void AddTo(const Router& route, bool localOnly);

    // Whether the last check, at most StaleMs ago, found the database answering with a client.
    bool Ready(QString* why) const;

private:
    void Run();
    bool CheckOnce(QString* why);

    QString _DbAddress;
    mutable std::mutex _Mutex;
    std::condition_variable _Wake;
    bool _Stopping = false;
    bool _Ready = false;
    QString _Why = QStringLiteral("not checked yet");
    qint64 _CheckedAtMs = 0;
    std::thread _Thread;
};

} // namespace Tavlo::Service
