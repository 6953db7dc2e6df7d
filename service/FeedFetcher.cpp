#include "FeedFetcher.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <QEventLoop>
#include <future>
#include <pthread.h>

namespace Tavlo::Service {

namespace {

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool IsPublicIPv4(quint32 a)
{
    auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return !(in(0x00000000, 8)      // "this network", 0.0.0.0 included
             || in(0x0A000000, 8)   // 10/8
             || in(0x64400000, 10)  // 100.64/10, shared by carriers
             || in(0x7F000000, 8)   // loopback
             || in(0xA9FE0000, 16)  // link-local
             || in(0xAC100000, 12)  // 172.16/12
             || in(0xC0000000, 24)  // 192.0.0/24, protocol assignments
             || in(0xC0A80000, 16)  // 192.168/16
             || in(0xC6120000, 15)  // 198.18/15, benchmarking
             || in(0xE0000000, 4)   // multicast
             || in(0xF0000000, 4)); // reserved, the broadcast address included
}

// One fetch, from the lookup of its host to its last byte; lives on the fetcher's thread and ends
// itself once done has run.
class Transfer : public QObject
{
public:
    Transfer(QObject* parent, int timeoutMs, qint64 maxBytes, FeedFetcher::AddressPolicy policy,
             FeedFetcher::Done done)
        : QObject(parent), _TimeoutMs(timeoutMs), _MaxBytes(maxBytes), _Policy(policy), _Done(std::move(done))
    {
    }

    void Start(const QUrl& url)
    {
        QTimer::singleShot(_TimeoutMs, this,
                           [this] { Fail(QStringLiteral("no whole answer within %1 ms").arg(_TimeoutMs)); });
        Go(url);
    }

private:
    void Go(const QUrl& url)
    {
        _Url = url;
        QHostAddress literal;
        if (literal.setAddress(url.host())) {
            Connect(literal);
            return;
        }
        _Lookup = QHostInfo::lookupHost(url.host(), this, [this](const QHostInfo& info) {
            _Lookup = -1;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                Fail(QStringLiteral("cannot resolve %1: %2").arg(_Url.host(), info.errorString()));
                return;
            }
            // Every address the name has must be allowed: the connection might go to any of them.
            QHostAddress chosen;
            for (const QHostAddress& a : info.addresses()) {
                if (!_Policy(a)) {
                    Refuse(a);
                    return;
                }
                if (chosen.isNull() || (chosen.protocol() != QAbstractSocket::IPv4Protocol &&
                                        a.protocol() == QAbstractSocket::IPv4Protocol))
                    chosen = a;
            }
            Connect(chosen);
        });
    }

    void Refuse(const QHostAddress& a)
    {
        Fail(QStringLiteral("%1 is not a public address (%2)").arg(a.toString(), _Url.host()));
    }

    // Fetches _Url from the address its host was resolved to: the name is not looked up again.
    void Connect(const QHostAddress& address)
    {
        if (!_Policy(address)) {
            Refuse(address);
            return;
        }
        if (!_Manager) {
            // A manager per hop: no connection made for one host is reused for another that
            // resolved to the same address.
            _Manager = new QNetworkAccessManager(this);
            _Manager->setProxy(QNetworkProxy::NoProxy);
        }
        QUrl target = _Url;
        target.setHost(address.toString());
        QNetworkRequest request(target);
        QByteArray host = _Url.host(QUrl::FullyEncoded).toUtf8();
        if (host.contains(':')) host = '[' + host + ']';
        if (_Url.port() != -1) host += ':' + QByteArray::number(_Url.port());
        request.setRawHeader("Host", host);
        if (_Url.scheme().toLower() == u"https") request.setPeerVerifyName(_Url.host());
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(_TimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("tavlo-service"));
        _Reply = _Manager->get(request);
        // Qt holds at most this much unread; the body is taken as it arrives and counted.
        _Reply->setReadBufferSize(64 * 1024);
        connect(_Reply, &QNetworkReply::metaDataChanged, this, [this] {
            bool ok = false;
            const qint64 length = _Reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (ok && length > _MaxBytes) Fail(TooLarge());
        });
        connect(_Reply, &QNetworkReply::readyRead, this, &Transfer::Read);
        connect(_Reply, &QNetworkReply::finished, this, &Transfer::Finished);
    }

    QString TooLarge() const { return QStringLiteral("answer larger than %1 bytes").arg(_MaxBytes); }

    void Read()
    {
        while (_Reply && _Reply->bytesAvailable() > 0) {
            _Body += _Reply->read(std::min<qint64>(_Reply->bytesAvailable(), _MaxBytes + 1 - _Body.size()));
            if (_Body.size() > _MaxBytes) {
                Fail(TooLarge());
                return;
            }
        }
    }

    void Finished()
    {
        QNetworkReply* reply = _Reply;
        Read();
        if (!_Reply) return; // ended while reading
        _Reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && !(status >= 300 && status < 400)) {
            Fail(reply->errorString());
            return;
        }
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            const QUrl next = _Url.resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
            if (++_Redirects > FeedFetcher::MaxRedirects) {
                Fail(QStringLiteral("more than %1 redirects").arg(FeedFetcher::MaxRedirects));
            } else if (!IsWebAddress(next)) {
                Fail(QStringLiteral("redirected to no web address: ") + next.toDisplayString());
            } else if (_Url.scheme().toLower() == u"https" && next.scheme().toLower() != u"https") {
                Fail(QStringLiteral("redirected from https to ") + next.scheme());
            } else {
                _Body.clear();
                _Manager->deleteLater(); // the next hop connects anew, verified for its own name
                _Manager = nullptr;
                Go(next);
            }
            return;
        }
        if (status < 200 || status > 299) {
            Fail(QStringLiteral("HTTP status %1").arg(status));
            return;
        }
        FeedFetcher::Result r;
        r.ok = true;
        r.body = std::move(_Body);
        r.contentType = reply->rawHeader("Content-Type");
        End(std::move(r));
    }

    void Fail(const QString& error) { End({false, {}, error, {}}); }

    void End(FeedFetcher::Result r)
    {
        if (!_Done) return;
        const FeedFetcher::Done done = std::move(_Done);
        _Done = nullptr;
        if (_Lookup >= 0) QHostInfo::abortHostLookup(_Lookup);
        if (_Reply) {
            QNetworkReply* reply = std::exchange(_Reply, nullptr);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        done(std::move(r));
        deleteLater();
    }

    const int _TimeoutMs;
    const qint64 _MaxBytes;
    const FeedFetcher::AddressPolicy _Policy;
    FeedFetcher::Done _Done;
    QUrl _Url;
    int _Lookup = -1;
    int _Redirects = 0;
    QNetworkAccessManager* _Manager = nullptr;
    QNetworkReply* _Reply = nullptr;
    QByteArray _Body;
};

} // namespace

bool FeedFetcher::IsPublicAddress(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4); // also the IPv4-mapped form ::ffff:a.b.c.d
    if (v4) return IsPublicIPv4(ip4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR a = address.toIPv6Address();
    auto embedded = [&](int at) {
        return IsPublicIPv4(quint32(a[at]) << 24 | quint32(a[at + 1]) << 16 | quint32(a[at + 2]) << 8 |
                            a[at + 3]);
    };
    auto zeros = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (a[i]) return false;
        return true;
    };
    if (zeros(0, 12)) return embedded(12); // ::a.b.c.d, with :: and ::1
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b && zeros(4, 12))
        return embedded(12);                              // 64:ff9b::/96, translated IPv4
    if (a[0] == 0x20 && a[1] == 0x02) return embedded(2); // 2002::/16 carries an IPv4 address
    // Global unicast is 2000::/3; the rest is loopback, link- and site-local, unique local,
    // multicast or not assigned.
    return (a[0] & 0xE0) == 0x20;
}

FeedFetcher::FeedFetcher(int timeoutMs) : _TimeoutMs(timeoutMs)
{
    // A plain thread running an event loop, joined at the end: everything it did is over by then,
    // as a thread sanitizer can see too (it cannot follow QThread::wait).
    std::promise<QObject*> started;
    std::future<QObject*> worker = started.get_future();
    _Thread = std::thread([&started] {
        pthread_setname_np(pthread_self(), "feed-fetcher");
        QEventLoop loop;
        auto* worker = new QObject; // the network manager and its replies are its children
        QObject::connect(worker, &QObject::destroyed, &loop, &QEventLoop::quit);
        started.set_value(worker);
        loop.exec();
    });
    _Worker = worker.get();
}

FeedFetcher::~FeedFetcher()
{
    _Worker->deleteLater(); // on its thread, which then ends its loop
    _Thread.join();
}

void FeedFetcher::Get(const QUrl& url, Done done)
{
    if (_Local) {
        if (std::optional<Result> local = _Local(url)) {
            done(std::move(*local));
            return;
        }
    }
    if (!IsWebAddress(url)) {
        done({false, {}, QStringLiteral("not a web address: ") + url.toString(), {}});
        return;
    }
    QMetaObject::invokeMethod(_Worker, [worker = _Worker, url, timeout = _TimeoutMs, max = _MaxBodyBytes,
                                        policy = _Policy, done = std::move(done)]() mutable {
        (new Transfer(worker, timeout, max, policy, std::move(done)))->Start(url);
    });
}

} // namespace Tavlo::Service
