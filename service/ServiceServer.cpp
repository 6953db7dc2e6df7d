#include "ServiceServer.h"

#include "ClientFiles.h"
#include "DeviceLog.h"
#include "ImageService.h"
#include "MapFiles.h"
#include "PageService.h"
#include "PictureScaler.h"
#include "Soap.h"
#include "Util/Trace.h"
#include "Webcam.h"

#include <array>
#include <chrono>
#include <thread>

namespace Tavlo::Service {

namespace {
constexpr qsizetype MemoBodyLimit = 16 * 1024;
constexpr qsizetype HostHeaderLimit = 300;

HttpReply Xml(QByteArray body, int status = 200)
{
    return {status, QByteArrayLiteral("text/xml; charset=utf-8"), std::move(body), {}};
}

// The kept answers a network thread handed out last, each with a copy of its bytes that only this
// thread shares out: the count of who holds the bytes then lives with the thread, instead of every
// thread counting on the one kept answer for every request. Holding the entry keeps its address
// from being taken by another while the slot lasts.
struct ThreadAnswer
{
    AnswerMemo::Hit entry;
    QByteArray bytes;
};
constexpr qsizetype ThreadAnswerLimit = 256 * 1024; // larger answers are shared out as they are
thread_local std::array<ThreadAnswer, 4> threadAnswers;
thread_local size_t nextThreadAnswer = 0;

// A kept answer: its bytes go out again for every request that finds them.
HttpReply Kept(const AnswerMemo::Hit& hit)
{
    const QByteArray* bytes = &hit->answer;
    if (hit->answer.size() <= ThreadAnswerLimit) {
        ThreadAnswer* mine = nullptr;
        for (ThreadAnswer& t : threadAnswers)
            if (t.entry.get() == hit.get()) mine = &t;
        if (!mine) {
            mine = &threadAnswers[nextThreadAnswer++ % threadAnswers.size()];
            *mine = ThreadAnswer{hit, QByteArray(hit->answer.constData(), hit->answer.size())};
        }
        bytes = &mine->bytes;
    }
    HttpReply reply = Xml(*bytes);
    reply.sentAgain = true;
    return reply;
}
} // namespace

// What a worker thread needs of its own: Qt Sql connections belong to the thread that made them.
struct ServiceServer::Worker
{
    explicit Worker(const ServiceContext& context)
        : db(context.dbAddress, Database::Open::Lazy), store(db), batches(store), images(store), pages(db),
          webcam(store), maps(db), files([this](int appId) { return store.Client(appId); })
    {
        batches.SetFeeds(context.feeds);
        store.SetSightingSink(context.sightings);
    }
    Database db;
    Store store;
    BatchProcessor batches;
    ImageService images;
    PageService pages;
    Webcam webcam;
    MapFiles maps;
    ClientFiles files;
};

thread_local std::unique_ptr<ServiceServer::Worker> ServiceServer::tWorker;

ServiceServer::Worker& ServiceServer::ThisWorker()
{
    if (!tWorker) tWorker = std::make_unique<Worker>(_Context); // retried when it failed
    return *tWorker;
}

Store& ServiceServer::ThreadStore()
{
    return ThisWorker().store;
}

ServiceServer::ServiceServer(QString dbAddress, ServeOptions options)
    : _Context{std::move(dbAddress)}, _Options(options), _Http(options.http), _Origin(options.origin),
      _Memo(MemoBudget)
{
    _Devices = std::make_unique<DeviceLog>(_Context.dbAddress);
    _Context.sightings = _Devices.get();
    auto end = [] {
        PictureScaler::ThreadEnd();
        tWorker.reset(); // closes the thread's connection on its own thread
    };
    _Content = std::make_unique<WorkerPool>(QStringLiteral("content"), options.contentWorkers,
                                            options.contentQueue, nullptr, end);
    _Pictures = std::make_unique<WorkerPool>(QStringLiteral("pictures"), options.pictureWorkers,
                                             options.pictureQueue, nullptr, end);

    Route(
        "GET", QStringLiteral("/Service.asmx"),
        [this](const HttpRequest& request) {
            if (request.query.query().compare(u"wsdl", Qt::CaseInsensitive) != 0)
                return HttpReply::Text(QByteArrayLiteral("SOAP endpoint; the description is at ?WSDL\n"));
            return Xml(Soap::Wsdl(Origin(request)));
        },
        Pool::Network);
    _Http.Route(
        "POST", QStringLiteral("/Service.asmx"),
        [this](const HttpRequest& request) { return KeptSoapAnswer(request); },
        [this](const HttpRequest& request) { return HandleSoap(request); }, _Content.get());
    _Http.TooLargeReply(QStringLiteral("/Service.asmx"),
                        Xml(Soap::Fault(QStringLiteral("The request is larger than 1 MiB"), true), 413));
    Route(
        "GET", QStringLiteral("/Image.ashx"),
        [this](const HttpRequest& request) {
            Worker& worker = ThisWorker();
            // A client's live webcam pictures are drawn anew for every request.
            if (auto live = worker.webcam.Answer(request)) return std::move(*live);
            return worker.images.Handle(request);
        },
        Pool::Pictures);
    Route(
        "GET", QStringLiteral("/Maps/"),
        [this](const HttpRequest& request) { return ThisWorker().maps.Handle(request, Origin(request)); },
        Pool::Pictures, HttpServer::Match::Prefix);
    Route(
        "GET", QString::fromLatin1(PageService::RoutePrefix),
        [this](const HttpRequest& request) { return ThisWorker().pages.Handle(request); }, Pool::Content,
        HttpServer::Match::Prefix);
    Route(
        "GET", QString::fromLatin1(ClientFiles::PathPrefix),
        [this](const HttpRequest& request) { return ThisWorker().files.Handle(request); }, Pool::Content,
        HttpServer::Match::Prefix);
    if (_Options.benchRoutes) {
        Route(
            "GET", QStringLiteral("/bench/static"),
            [this](const HttpRequest&) {
                std::lock_guard lock(_LastMutex);
                return Xml(_LastAnswer);
            },
            Pool::Network);
    }
}

ServiceServer::~ServiceServer()
{
    // No new connections, and new requests on open ones are answered 503 and their connections
    // closed. The pools finish what they hold (their answers resume connections of the listener)
    // and refuse what comes later; the network threads end after that. Until they have, a network
    // thread may still hand a pool a request: the pools are freed last, with the members.
    StopListening();
    _Content->Stop();
    _Pictures->Stop();
    // The answers the pools gave last go out before the connections close (for a moment at most).
    for (int i = 0; i < 200 && _Http.InFlight() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    _Http.Stop();
    // Kept answers on the network threads record sightings too: the log is written last.
    _Devices->Stop();
    _Context.sightings = nullptr;
}

WorkerPool* ServiceServer::PoolOf(Pool pool)
{
    switch (pool) {
    case Pool::Network:
        return nullptr;
    case Pool::Content:
        return _Content.get();
    case Pool::Pictures:
        return _Pictures.get();
    }
    return _Content.get();
}

void ServiceServer::Route(const QByteArray& method, const QString& path, HttpHandler handler, Pool pool,
                          HttpServer::Match match)
{
    _Http.Route(method, path, std::move(handler), PoolOf(pool), match);
}

quint16 ServiceServer::Listen(const QHostAddress& address, quint16 port)
{
    // The network threads read the service's own address: it is set before they start.
    return _Http.Listen(address, port, [&](quint16 bound) {
        const QString a = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? u'[' + address.toString() + u']'
                              : address.toString();
        _OwnHost = a + u':' + QString::number(bound);
        if (_Context.feeds) _Context.feeds->SetOwnAddress(OwnScheme() + _OwnHost);
    });
}

void ServiceServer::SetFeeds(FeedFiller* feeds)
{
    _Context.feeds = feeds;
    if (!feeds) return;
    if (!_OwnHost.isEmpty()) feeds->SetOwnAddress(OwnScheme() + _OwnHost);
    // The service's own feed files are read in place rather than fetched from itself.
    feeds->SetLocalResolver([this](const QUrl& url) -> std::optional<FeedFetcher::Result> {
        if (url.scheme() + QStringLiteral("://") != OwnScheme() || url.authority() != _OwnHost ||
            !url.path().startsWith(QLatin1String(ClientFiles::PathPrefix)))
            return std::nullopt;
        HttpRequest request;
        request.method = "GET";
        request.path = url.path();
        const HttpReply reply = ThisWorker().files.Handle(request);
        if (reply.status != 200)
            return FeedFetcher::Result{false, {}, QStringLiteral("HTTP status %1").arg(reply.status), {}};
        return FeedFetcher::Result{true, reply.body, {}, {}};
    });
}

void ServiceServer::StopListening()
{
    _Http.StopListening();
}

QString ServiceServer::CheckedHost(const QByteArray& hostHeader) const
{
    // The header names the address the client used; anything else than a host and port is refused,
    // as it ends up in the WSDL and in the settings.
    // Clients on a thread mostly send the same header again: the last answer is remembered.
    thread_local QString lastOwn;
    thread_local QByteArray lastHeader;
    thread_local QString lastHost;
    if (hostHeader == lastHeader && lastOwn == _OwnHost && !lastHost.isEmpty()) return lastHost;
    const QByteArray trimmed = hostHeader.trimmed();
    QString host = QString::fromLatin1(trimmed);
    if (!PublicOrigin::IsPlainHost(trimmed)) host = _OwnHost;
    lastOwn = _OwnHost;
    lastHeader = hostHeader.size() <= HostHeaderLimit ? hostHeader : QByteArray();
    lastHost = host;
    return host;
}

QString ServiceServer::Origin(const HttpRequest& request) const
{
    return _Origin.Of(request, CheckedHost(request.Header("host")));
}

QByteArray ServiceServer::OriginKey(const HttpRequest& request) const
{
    // What the origin of a request is made of, as a key of kept answers: mostly its Host header
    // alone (the scheme is this listener's), read without checking it first.
    if (_Origin.Fixed() || (_Origin.HasProxies() && _Origin.Trusted(request.peer)))
        return Origin(request).toUtf8();
    return request.headers.value(QByteArrayLiteral("host"));
}

QString ServiceServer::OwnScheme() const
{
    return _Options.http.tlsCertificate.isEmpty() ? QStringLiteral("http://") : QStringLiteral("https://");
}

int ServiceServer::Queued(Pool pool)
{
    WorkerPool* p = PoolOf(pool);
    return p ? p->Queued() : 0;
}

std::optional<HttpReply> ServiceServer::KeptSoapAnswer(const HttpRequest& request)
{
    std::optional<HttpReply> kept = KeptSoapAnswerOf(request);
    Metrics::Global().Lookup(Metrics::Cache::SoapAnswers, kept.has_value());
    return kept;
}

std::optional<HttpReply> ServiceServer::KeptSoapAnswerOf(const HttpRequest& request)
{
    // The same batch (mostly the start-up batch of every device of a client) gets the same answer
    // while what it was made of is unchanged; an answer that is every device's is handed to each
    // device whose own parts match it. An envelope already seen but for its device id is answered
    // without reading it.
    const QByteArray& body = request.body;
    if (body.size() > MemoBodyLimit) return std::nullopt;
    // Header names are kept in lower case.
    const QByteArray action = request.headers.value(QByteArrayLiteral("soapaction"));
    const QByteArray originKey = OriginKey(request);
    BatchProcessor& batches = ThisWorker().batches;
    const AnswerMemo::RawKey raw = AnswerMemo::RawKeyOf(originKey, action, body);
    const AnswerMemo::Hit* rawHit = _Memo.FindRaw(raw);
    if (rawHit && *rawHit && batches.StillValid((*rawHit)->basis, raw.device)) return Kept(*rawHit);
    // Unknown, or leading to an entry since replaced: worth linking (again) once the envelope is read.
    const AnswerMemo::Entry* rawEntry = rawHit ? rawHit->get() : nullptr;
    const bool relink = !rawHit || rawEntry;

    const QString host = Origin(request);
    const Soap::Request soap = Soap::ReadRequest(body, action);
    if (!soap.ok) return std::nullopt;
    const AnswerMemo::Key key = AnswerMemo::KeyOf(host, soap.argument);
    if (const AnswerMemo::Hit hit = _Memo.Find(key.shared);
        hit && batches.StillValid(hit->basis, key.device)) {
        if (relink && rawEntry != hit.get())
            _Memo.KeepRaw(raw, AnswerMemo::RawCutHolds(raw, host, key) ? hit : nullptr);
        return Kept(hit);
    }
    if (const AnswerMemo::Hit hit = _Memo.Find(key.own); hit && batches.StillValid(hit->basis))
        return Kept(hit);
    return std::nullopt;
}

HttpReply ServiceServer::HandleSoap(const HttpRequest& request)
{
    const QByteArray& body = request.body;
    if (body.size() > Soap::MaxEnvelopeBytes)
        return Xml(Soap::Fault(QStringLiteral("The request is larger than 1 MiB"), true), 413);
    const QByteArray action = request.Header("soapaction");
    const QByteArray originKey = OriginKey(request);
    const QString host = Origin(request);
    Worker& worker = ThisWorker();
    const Soap::Request soap = Soap::ReadRequest(body, action);
    if (!soap.ok) return Xml(Soap::Fault(soap.fault, true), 500);
    QByteArray answer = Soap::ResultHead();
    AnswerBasis basis;
    try {
        answer += worker.batches.AnswerEscaped(soap.argument, host, &basis);
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("Service: ") + QString::fromUtf8(e.what()));
        return Xml(Soap::Fault(QStringLiteral("Internal error"), false), 500);
    }
    answer += Soap::ResultTail();
    if (body.size() <= MemoBodyLimit) {
        const AnswerMemo::Key key = AnswerMemo::KeyOf(host, soap.argument);
        if (AnswerMemo::Hit shared = _Memo.Keep(key, basis, answer)) {
            const AnswerMemo::RawKey raw = AnswerMemo::RawKeyOf(originKey, action, body);
            if (!raw.IsEmpty())
                _Memo.KeepRaw(raw, AnswerMemo::RawCutHolds(raw, host, key) ? shared : nullptr);
        }
    }
    if (_Options.benchRoutes) {
        std::lock_guard lock(_LastMutex);
        _LastAnswer = answer;
    }
    return Xml(std::move(answer));
}

} // namespace Tavlo::Service
