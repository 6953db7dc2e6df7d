#pragma once
// ServiceServer: the service's routes on one HttpServer. /Service.asmx (the WSDL, answered on the
// network threads, and the SOAP operation: a request whose answer is kept and still valid is answered
// on the network thread, every other one on the content workers), /Image.ashx and the client's map
// tiles at /Maps/ (on a pool of their own, so a flood of new picture sizes never holds up a start-up
// batch), the client's pages at /pages/ and its feed files at /clients/ (content workers). Each
// thread that answers has its own database connection, Store and handlers.
#include "AnswerMemo.h"
#include "BatchProcessor.h"
#include "FeedFiller.h"
#include "HttpServer.h"
#include "PublicOrigin.h"
#include "WorkerPool.h"

#include <QHostAddress>

#include <memory>
#include <mutex>
#include <optional>

namespace Tavlo::Service {

class DeviceLog;

// What the server hands its workers: where they open their connections, what their batches fill
// contents from and where their Stores queue sightings.
struct ServiceContext
{
    QString dbAddress;
    FeedFiller* feeds = nullptr;
    SightingSink* sightings = nullptr;
};

struct ServeOptions
{
    HttpLimits http;
    int contentWorkers = 4;
    static constexpr int PostgresContentWorkers = 16;
    int contentQueue = 256; // requests waiting for a content worker before 503
    int pictureWorkers = 2;
    int pictureQueue = 32;         // requests waiting for a picture worker before 503
    bool benchRoutes = false;      // adds /bench/static: the bytes of the last SOAP answer
    PublicOrigin::Settings origin; // how the addresses handed out begin
};

class ServiceServer
{
public:
    enum class Pool { Network, Content, Pictures };
    static constexpr qsizetype MemoBudget = 32 * 1024 * 1024; // bytes of kept SOAP answers

    // dbAddress: as for Database; every worker opens its own connection to it.
    explicit ServiceServer(QString dbAddress, ServeOptions options = {});
    ~ServiceServer();

    // A route of another part of the service; Content and Pictures handlers may use ThreadStore().
    void Route(const QByteArray& method, const QString& path, HttpHandler handler, Pool pool = Pool::Content,
               HttpServer::Match match = HttpServer::Match::Exact);

    // Returns the port, or 0 when the address cannot be bound.
    quint16 Listen(const QHostAddress& address, quint16 port);
    // Stops accepting connections; requests already read are answered, later ones on open
    // connections get 503 and the connection is closed.
    void StopListening();
    // Weather and news for contents that name them; feeds on this service are read in place. Set
    // before Listen, and kept as long as the server.
    void SetFeeds(FeedFiller* feeds);
    // Requests read and not yet answered.
    int InFlight() const { return _Http.InFlight(); }
    int Connections() const { return _Http.Connections(); }
    // Jobs waiting for a worker of the pool.
    int Queued(Pool pool);

    // The Host header when it is a plain host[:port], else the listening address.
    QString CheckedHost(const QByteArray& hostHeader) const;
    // "scheme://host[:port]" (or the public URL) that the addresses handed to this request start with.
    QString Origin(const HttpRequest& request) const;

    // The Store of the worker thread the caller runs on; throws when its database cannot be opened.
    Store& ThreadStore();

private:
    struct Worker;
    // The worker of the calling thread, made from this server's context on first use. A thread
    // answers for one server only (its pools' threads and its network threads are its own).
    Worker& ThisWorker();
    static thread_local std::unique_ptr<Worker> tWorker; // gone with its thread
    WorkerPool* PoolOf(Pool pool);
    // The kept answer of a request while it is still valid, else nullopt. On any thread.
    std::optional<HttpReply> KeptSoapAnswer(const HttpRequest& request);
    std::optional<HttpReply> KeptSoapAnswerOf(const HttpRequest& request);
    // The request's origin as the kept answers are keyed by it (cheap in the usual case).
    QByteArray OriginKey(const HttpRequest& request) const;
    QString OwnScheme() const; // "http://" or "https://"
    HttpReply HandleSoap(const HttpRequest& request);

    ServiceContext _Context;
    ServeOptions _Options;
    HttpServer _Http;
    std::unique_ptr<DeviceLog> _Devices;
    std::unique_ptr<WorkerPool> _Content, _Pictures;
    QString _OwnHost;
    PublicOrigin _Origin;

    AnswerMemo _Memo;
    std::mutex _LastMutex;
    QByteArray _LastAnswer;
};

} // namespace Tavlo::Service
