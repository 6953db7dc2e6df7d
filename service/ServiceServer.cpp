#include "ServiceServer.h"

#include "QtHttpAdapter.h"
#include "Soap.h"
#include "Util/Trace.h"

#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace Tavlo::Service {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;
constexpr qsizetype MemoBodyLimit = 16 * 1024;
constexpr qsizetype MemoEntries = 1024;

QHttpServerResponse Xml(QByteArray body, Status status = Status::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("text/xml; charset=utf-8"), std::move(body), status);
}
} // namespace

ServiceServer::ServiceServer(Store& store, bool benchRoutes, QObject* parent)
    : QObject(parent), _Store(store), _Batches(store), _Images(store), _Pages(store.Db()), _Webcam(store),
      _Maps(store.Db()), _Files([this](int appId) { return _Store.Client(appId); }), _BenchRoutes(benchRoutes)
{
    _Http.route("/clients/<arg>", [this](const QUrl&, const QHttpServerRequest& request) {
        try {
            return ToQt(_Files.Handle(FromQt(request)));
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Files: ") + QString::fromUtf8(e.what()));
            return ToQt(HttpReply::Text(QByteArrayLiteral("server error\n"), 500));
        }
    });
    _Http.route("/Service.asmx", Method::Get, [this](const QHttpServerRequest& request) {
        const QString query = request.url().query();
        if (query.compare(u"wsdl", Qt::CaseInsensitive) != 0)
            return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                       QByteArrayLiteral("SOAP endpoint; the description is at ?WSDL\n"));
        return Xml(Soap::Wsdl(CheckedHost(request.value("Host"))));
    });
    _Http.route("/Service.asmx", Method::Post,
                [this](const QHttpServerRequest& request) { return HandleSoap(request); });
    _Http.route("/Image.ashx", Method::Get, [this](const QHttpServerRequest& request) {
        try {
            // A client's live webcam pictures are drawn anew for every request.
            if (auto live = _Webcam.Answer(FromQt(request))) return ToQt(std::move(*live));
            return _Images.Handle(request);
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Image: ") + QString::fromUtf8(e.what()));
            return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("server error\n"),
                                       Status::InternalServerError);
        }
    });
    _Http.route("/pages/<arg>", Method::Get, [this](const QUrl&, const QHttpServerRequest& request) {
        try {
            return ToQt(_Pages.Handle(FromQt(request)));
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Pages: ") + QString::fromUtf8(e.what()));
            return ToQt(HttpReply::Text(QByteArrayLiteral("server error\n"), 500));
        }
    });
    _Http.route("/Maps/<arg>", Method::Get, [this](const QUrl&, const QHttpServerRequest& request) {
        try {
            return ToQt(_Maps.Handle(FromQt(request), CheckedHost(request.value("Host"))));
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Maps: ") + QString::fromUtf8(e.what()));
            return ToQt(HttpReply::Text(QByteArrayLiteral("server error\n"), 500));
        }
    });
    if (_BenchRoutes) {
        _Http.route("/bench/static", Method::Get,
                    [this](const QHttpServerRequest&) { return Xml(_LastAnswer); });
    }
}

quint16 ServiceServer::Listen(const QHostAddress& address, quint16 port)
{
    const quint16 bound = _Http.listen(address, port);
    if (bound) {
        const QString a = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? u'[' + address.toString() + u']'
                              : address.toString();
        _OwnHost = a + u':' + QString::number(bound);
        if (_Feeds) _Feeds->SetOwnAddress(QStringLiteral("http://") + _OwnHost);
    }
    return bound;
}

void ServiceServer::SetFeeds(FeedFiller* feeds)
{
    _Feeds = feeds;
    _Batches.SetFeeds(feeds);
    if (!feeds) return;
    if (!_OwnHost.isEmpty()) feeds->SetOwnAddress(QStringLiteral("http://") + _OwnHost);
    // This thread is the one that answers HTTP: a fetch of our own files over the network would
    // wait on itself, so those are read here.
    feeds->SetLocalResolver([this](const QUrl& url) -> std::optional<FeedFetcher::Result> {
        if (url.scheme() != u"http" || url.authority() != _OwnHost ||
            !url.path().startsWith(QLatin1String(ClientFiles::PathPrefix)))
            return std::nullopt;
        HttpRequest request;
        request.method = "GET";
        request.path = url.path();
        const HttpReply reply = _Files.Handle(request);
        if (reply.status != 200)
            return FeedFetcher::Result{false, {}, QStringLiteral("HTTP status %1").arg(reply.status)};
        return FeedFetcher::Result{true, reply.body, {}};
    });
}

void ServiceServer::StopListening()
{
    for (QTcpServer* s : _Http.servers())
        s->close();
}

qint64 ServiceServer::PendingOutput() const
{
    qint64 bytes = 0;
    for (const QTcpSocket* s : _Http.findChildren<QTcpSocket*>())
        bytes += s->bytesToWrite();
    return bytes;
}

QString ServiceServer::CheckedHost(const QByteArray& hostHeader) const
{
    // The header names the address the client used; anything else than a host and port is refused,
    // as it ends up in the WSDL and in the settings.
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252})|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?$)"));
    auto it = _CheckedHosts.constFind(hostHeader);
    if (it != _CheckedHosts.constEnd()) return *it;
    const QString host = QString::fromLatin1(hostHeader.trimmed());
    const QString checked = plain.match(host).hasMatch() ? host : _OwnHost;
    if (_CheckedHosts.size() > 256) _CheckedHosts.clear();
    _CheckedHosts.insert(hostHeader, checked);
    return checked;
}

QHttpServerResponse ServiceServer::HandleSoap(const QHttpServerRequest& request)
{
    const QByteArray body = request.body();
    if (body.size() > Soap::MaxEnvelopeBytes)
        return Xml(Soap::Fault(QStringLiteral("The request is larger than 1 MiB"), true),
                   Status::PayloadTooLarge);
    const QByteArray action = request.value("SOAPAction");
    const QString host = CheckedHost(request.value("Host"));
    // The same request (mostly the start-up batch of every device of a client) gets the same
    // answer while what it was made of is unchanged.
    QByteArray memoKey;
    if (body.size() <= MemoBodyLimit) {
        memoKey = host.toUtf8() + '\n' + action + '\n' + body;
        auto it = _Memo.constFind(memoKey);
        if (it != _Memo.constEnd() && _Batches.StillValid(it->basis)) return Xml(it->answer);
    }
    const Soap::Request soap = Soap::ReadRequest(body, action);
    if (!soap.ok) return Xml(Soap::Fault(soap.fault, true), Status::InternalServerError);
    QByteArray answer = Soap::ResultHead();
    AnswerBasis basis;
    try {
        answer += _Batches.AnswerEscaped(soap.argument, host, &basis);
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("Service: ") + QString::fromUtf8(e.what()));
        return Xml(Soap::Fault(QStringLiteral("Internal error"), false), Status::InternalServerError);
    }
    answer += Soap::ResultTail();
    if (!memoKey.isEmpty()) {
        if (basis.reusable) {
            if (_Memo.size() >= MemoEntries) _Memo.clear();
            _Memo.insert(memoKey, {basis, answer});
        } else {
            _Memo.remove(memoKey);
        }
    }
    if (_BenchRoutes) _LastAnswer = answer;
    return Xml(std::move(answer));
}

} // namespace Tavlo::Service
