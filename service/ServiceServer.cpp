#include "ServiceServer.h"

#include "ClientFiles.h"
#include "DeviceLog.h"
#include "ImageService.h"
#include "MapFiles.h"
#include "PageService.h"
#include "PictureScaler.h"
#include "Webcam.h"
#include "Soap.h"
#include "Util/Trace.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace Tavlo::Service {

namespace {
constexpr qsizetype MemoBodyLimit = 16 * 1024;
constexpr qsizetype HostHeaderLimit = 300;

HttpReply Xml(QByteArray body, int status = 200)
{
    return {status, QByteArrayLiteral("text/xml; charset=utf-8"), std::move(body), {}};
}
} // namespace

// What a worker thread needs of its own: Qt Sql connections belong to the thread that made them.
struct ServiceServer::Worker
{
    explicit Worker(const QString& address)
        : db(address), store(db), batches(store), images(store), pages(db), webcam(store), maps(db),
          files([this](int appId) { return store.Client(appId); })
    {
        batches.SetFeeds(sFeeds);
        store.SetDeviceLog(sDevices);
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
QString ServiceServer::sDbAddress;
FeedFiller* ServiceServer::sFeeds = nullptr;
DeviceLog* ServiceServer::sDevices = nullptr;

ServiceServer::Worker& ServiceServer::ThisWorker()
{
    if (!tWorker) tWorker = std::make_unique<Worker>(sDbAddress); // retried when it failed
    return *tWorker;
}

Store& ServiceServer::ThreadStore()
{
    return ThisWorker().store;
}

ServiceServer::ServiceServer(QString dbAddress, ServeOptions options)
    : _DbAddress(std::move(dbAddress)), _Options(options), _Http(options.http)
{
    sDbAddress = _DbAddress;
    _Devices = std::make_unique<DeviceLog>(_DbAddress);
    sDevices = _Devices.get();
    auto end = [] {
        PictureScaler::ThreadEnd();
        tWorker.reset(); // closes the thread's connection on its own thread
    };
    _Content = std::make_unique<WorkerPool>(QStringLiteral("content"), options.contentWorkers,
                                            options.contentQueue, nullptr, end);
    _Pictures = std::make_unique<WorkerPool>(QStringLiteral("pictures"), options.pictureWorkers,
                                             options.pictureQueue, nullptr, end);
    _Memo.setMaxCost(MemoBudget);

    Route("GET", QStringLiteral("/Service.asmx"), [this](const HttpRequest& request) {
        if (request.query.query().compare(u"wsdl", Qt::CaseInsensitive) != 0)
            return HttpReply::Text(QByteArrayLiteral("SOAP endpoint; the description is at ?WSDL\n"));
        return Xml(Soap::Wsdl(CheckedHost(request.Header("host"))));
    }, Pool::Network);
    _Http.Route(
        "POST", QStringLiteral("/Service.asmx"),
        [this](const HttpRequest& request) { return KeptSoapAnswer(request); },
        [this](const HttpRequest& request) { return HandleSoap(request); }, _Content.get());
    _Http.TooLargeReply(QStringLiteral("/Service.asmx"),
                        Xml(Soap::Fault(QStringLiteral("The request is larger than 1 MiB"), true), 413));
    Route("GET", QStringLiteral("/Image.ashx"), [](const HttpRequest& request) {
        Worker& worker = ThisWorker();
        // A client's live webcam pictures are drawn anew for every request.
        if (auto live = worker.webcam.Answer(request)) return std::move(*live);
        return worker.images.Handle(request);
    }, Pool::Pictures);
    Route("GET", QStringLiteral("/Maps/"), [this](const HttpRequest& request) {
        return ThisWorker().maps.Handle(request, CheckedHost(request.Header("host")));
    }, Pool::Pictures, HttpServer::Match::Prefix);
    Route("GET", QString::fromLatin1(PageService::RoutePrefix),
          [](const HttpRequest& request) { return ThisWorker().pages.Handle(request); }, Pool::Content,
          HttpServer::Match::Prefix);
    Route("GET", QString::fromLatin1(ClientFiles::PathPrefix),
          [](const HttpRequest& request) { return ThisWorker().files.Handle(request); }, Pool::Content,
          HttpServer::Match::Prefix);
    if (_Options.benchRoutes) {
        Route("GET", QStringLiteral("/bench/static"), [this](const HttpRequest&) {
            std::lock_guard lock(_LastMutex);
            return Xml(_LastAnswer);
        }, Pool::Network);
    }
}

ServiceServer::~ServiceServer()
{
    StopListening();
    // The pools finish what they hold first: their answers resume connections of the listener.
    _Content.reset();
    _Pictures.reset();
    _Http.Stop();
    // Kept answers on the network threads record sightings too: the log is written last.
    _Devices->Stop();
    sDevices = nullptr;
}

WorkerPool* ServiceServer::PoolOf(Pool pool)
{
    switch (pool) {
    case Pool::Network: return nullptr;
    case Pool::Content: return _Content.get();
    case Pool::Pictures: return _Pictures.get();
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
    const quint16 bound = _Http.Listen(address, port);
    if (bound) {
        const QString a = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? u'[' + address.toString() + u']'
                              : address.toString();
        _OwnHost = a + u':' + QString::number(bound);
        if (sFeeds) sFeeds->SetOwnAddress(QStringLiteral("http://") + _OwnHost);
    }
    return bound;
}

void ServiceServer::SetFeeds(FeedFiller* feeds)
{
    sFeeds = feeds;
    if (!feeds) return;
    if (!_OwnHost.isEmpty()) feeds->SetOwnAddress(QStringLiteral("http://") + _OwnHost);
    // The service's own feed files are read in place rather than fetched from itself.
    feeds->SetLocalResolver([this](const QUrl& url) -> std::optional<FeedFetcher::Result> {
        if (url.scheme() != u"http" || url.authority() != _OwnHost ||
            !url.path().startsWith(QLatin1String(ClientFiles::PathPrefix)))
            return std::nullopt;
        HttpRequest request;
        request.method = "GET";
        request.path = url.path();
        const HttpReply reply = ThisWorker().files.Handle(request);
        if (reply.status != 200)
            return FeedFetcher::Result{false, {}, QStringLiteral("HTTP status %1").arg(reply.status)};
        return FeedFetcher::Result{true, reply.body, {}};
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
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252})|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?$)"));
    const QByteArray trimmed = hostHeader.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > HostHeaderLimit) return _OwnHost;
    const QString host = QString::fromLatin1(trimmed);
    return plain.match(host).hasMatch() ? host : _OwnHost;
}

QByteArray ServiceServer::MemoKey(const HttpRequest& request) const
{
    if (request.body.size() > MemoBodyLimit) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(CheckedHost(request.Header("host")).toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(request.Header("soapaction"));
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(request.body);
    return hash.result();
}

std::optional<HttpReply> ServiceServer::KeptSoapAnswer(const HttpRequest& request)
{
    // The same request (mostly the start-up batch of every device of a client) gets the same
    // answer while what it was made of is unchanged. Kept by a digest, within a byte budget.
    const QByteArray key = MemoKey(request);
    if (key.isEmpty()) return std::nullopt;
    std::optional<Memo> hit;
    {
        std::lock_guard lock(_MemoMutex);
        if (const Memo* m = _Memo.object(key)) hit = *m;
    }
    if (hit && ThisWorker().batches.StillValid(hit->basis)) return Xml(hit->answer);
    return std::nullopt;
}

HttpReply ServiceServer::HandleSoap(const HttpRequest& request)
{
    const QByteArray& body = request.body;
    if (body.size() > Soap::MaxEnvelopeBytes)
        return Xml(Soap::Fault(QStringLiteral("The request is larger than 1 MiB"), true), 413);
    const QByteArray action = request.Header("soapaction");
    const QString host = CheckedHost(request.Header("host"));
    Worker& worker = ThisWorker();
    const QByteArray memoKey = MemoKey(request);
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
    if (!memoKey.isEmpty()) {
        std::lock_guard lock(_MemoMutex);
        if (basis.reusable)
            _Memo.insert(memoKey, new Memo{basis, answer}, qsizetype(answer.size() + memoKey.size() + 256));
        else
            _Memo.remove(memoKey);
    }
    if (_Options.benchRoutes) {
        std::lock_guard lock(_LastMutex);
        _LastAnswer = answer;
    }
    return Xml(std::move(answer));
}

} // namespace Tavlo::Service
