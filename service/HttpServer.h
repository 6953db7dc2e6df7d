#pragma once
// HttpServer: the HTTP/1.1 listener under the service's routes. A small pool of network threads
// (epoll) reads requests within fixed limits (connections in all and per address, an inactivity
// time-out, the memory of a connection, the size of a body, refused with 413 before it is stored),
// then hands each request to its route: on the network thread for cheap answers, or to a worker
// pool, which answers 503 with Retry-After when its queue is full. Keep-alive, HTTP/1.0,
// "Connection: close" and HEAD follow RFC 9112; HEAD is answered by the GET route without a body.
#include "HttpMessage.h"
#include "Metrics.h"

#include <QHostAddress>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

struct MHD_Daemon;
struct MHD_Connection;

namespace Tavlo::Service {

class WorkerPool;

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;
// Answers on the network thread when it can do so at once (say from memory), else nullopt.
using QuickHandler = std::function<std::optional<HttpReply>(const HttpRequest&)>;

struct HttpLimits
{
    int networkThreads = 2;
    unsigned connections = 4096; // open connections in all
    unsigned connectionsPerAddress = 512;
    unsigned timeoutSeconds = 15;        // a connection silent that long is closed (idle, header or body)
    size_t connectionMemory = 64 * 1024; // per connection: request line, headers, read buffer
    qint64 bodyBytes = 1024 * 1024;      // larger bodies are answered 413 and not read
    int retryAfterSeconds = 1;           // in the 503 of a full worker queue
    QString accessLog;                   // a file: one line per finished request with its timings
    // PEM text of the certificate (chain) and its key: when set, connections speak TLS 1.2 or 1.3.
    QByteArray tlsCertificate, tlsKey;
};

class HttpServer
{
public:
    enum class Match { Exact, Prefix };

    explicit HttpServer(HttpLimits limits = {});
    ~HttpServer(); // stops the listener; the worker pools routes run on must be idle by then
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // method: "GET" (also answers HEAD), "POST", ... path: decoded, without the query. pool: where
    // the handler runs; nullptr runs it on the network thread (only for answers without I/O).
    // Routes are added before Listen.
    void Route(const QByteArray& method, const QString& path, HttpHandler handler, WorkerPool* pool = nullptr,
               Match match = Match::Exact);
    // The same with a quick path tried on the network thread first; the handler runs in the pool
    // only when the quick path has no answer.
    void Route(const QByteArray& method, const QString& path, QuickHandler quick, HttpHandler handler,
               WorkerPool* pool);

    // The 413 of a route's path in its own form (say a SOAP fault); plain text otherwise.
    void TooLargeReply(const QString& path, HttpReply reply) { _TooLarge.insert(path, std::move(reply)); }

    // Returns the port, or 0 when the address cannot be bound. bound, when given, runs with the
    // port once it is bound and before any thread that serves a connection starts: what routes
    // read of the service's address is set there.
    quint16 Listen(const QHostAddress& address, quint16 port, const std::function<void(quint16)>& bound = {});
    // Accepts no more connections; requests in hand are answered, later ones on open connections
    // get 503 and their connection is closed.
    void StopListening();
    // Closes every connection; call once no request is in a worker pool.
    void Stop();
    // Requests read but not yet completely answered.
    int InFlight() const { return _InFlight.load(); }
    int Connections() const { return _Connections.load(); }
    const HttpLimits& Limits() const { return _Limits; }

private:
    struct RouteEntry
    {
        QByteArray method;
        QString path;
        Match match;
        HttpHandler handler;
        WorkerPool* pool;
        QuickHandler quick;
        Metrics::Kind kind;
    };
    struct Exchange;
    struct AccessLog;
    friend struct HttpCallbacks;

    const RouteEntry* Find(const QByteArray& method, const QString& path, bool* pathKnown) const;
    void Accept();

    HttpLimits _Limits;
    QList<RouteEntry> _Routes;
    QHash<QString, HttpReply> _TooLarge;
    MHD_Daemon* _Daemon = nullptr;
    // The listening socket, which the daemon lets go of at once: one thread accepts and hands each
    // connection to the daemon, which deals them out to its network threads in turn. (Left to the
    // threads themselves, a burst of new connections mostly lands on one of them.)
    int _Listener = -1;
    int _Wake = -1; // an eventfd that ends the accepting thread
    std::thread _Acceptor;
    std::atomic<bool> _Closing{false}; // StopListening was called
    std::atomic<int> _InFlight{0};
    std::atomic<int> _Connections{0};
    std::atomic<int> _Handed{0}; // connections handed to the daemon and not started yet
    std::unique_ptr<AccessLog> _Log;
};

} // namespace Tavlo::Service
