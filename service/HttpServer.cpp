#include "HttpServer.h"

#include "Util/Trace.h"
#include "WorkerPool.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace Tavlo::Service {

// One request on its way through the callbacks.
struct HttpServer::Exchange
{
    QByteArray rawUri;
    const char* rawUriAt = nullptr; // where the daemon holds the target, to find its end again
    bool started = false;
    bool badHeaderName = false; // white space in a field name ("Host : x")
    HttpRequest request;
    const RouteEntry* route = nullptr;
    std::optional<HttpReply> reply;
    bool draining = false; // the body is read and dropped, the reply (413) goes out after it
    qint64 dropped = 0;
    // For the access log: steady-clock microseconds of each step, how the request was answered.
    qint64 readAt = 0, queuedAt = 0, pickedAt = 0, answeredAt = 0;
    const char* how = "network";
    int status = 0;
    int waiting = 0; // jobs queued ahead of it in its pool
};

namespace {
qint64 NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// One line per finished request: when it was read (wall clock, ms), the milliseconds in all, waiting
// for a worker, in the handler and from the answer to the end of sending; how it was answered, its
// status, the end (ok, error, timeout, shutdown, read-error, abort), the jobs queued ahead of it in its
// pool, method, target and the number of open connections.
struct HttpServer::AccessLog
{
    explicit AccessLog(const QString& path)
    {
        file = std::fopen(QFile::encodeName(path).constData(), "a");
        if (file) std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    }
    ~AccessLog()
    {
        if (file) std::fclose(file);
    }
    void Write(const Exchange& x, int end, int connections)
    {
        static const char* const ends[] = {"ok", "error", "timeout", "shutdown", "read-error", "abort"};
        const qint64 now = NowUs();
        const qint64 wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() -
                              (now - x.readAt) / 1000;
        auto ms = [](qint64 from, qint64 to) { return from && to ? double(to - from) / 1000.0 : 0.0; };
        const QByteArray target = x.rawUri.left(300);
        std::lock_guard lock(mutex);
        if (!file) return;
        std::fprintf(file, "%lld %.3f %.3f %.3f %.3f %s %d %s %d %s %s %d\n", (long long)wallMs,
                     ms(x.readAt, now), ms(x.queuedAt, x.pickedAt), ms(x.pickedAt, x.answeredAt),
                     ms(x.answeredAt, now), x.how, x.status, end >= 0 && end < 6 ? ends[end] : "other",
                     x.waiting, x.request.method.constData(), target.constData(), connections);
    }
    std::mutex mutex;
    std::FILE* file = nullptr;
};

namespace {
// A refused body up to this size is read and dropped before the 413, so a client that sends its
// body without waiting (no "Expect: 100-continue") still reads the answer; a larger one is cut off.
constexpr qint64 DrainLimit = 8 * 1024 * 1024;

void FreeBody(void* cls)
{
    delete static_cast<QByteArray*>(cls);
}

MHD_Response* MakeResponse(const HttpReply& reply, QByteArray bytes)
{
    auto* body = new QByteArray(std::move(bytes));
    // The bytes may be shared (a kept answer, a shared file): read in place, never detached.
    const qsizetype from = std::clamp<qsizetype>(reply.bodyFrom, 0, body->size());
    const qsizetype length =
        reply.bodyLength < 0 ? body->size() - from : std::min(reply.bodyLength, body->size() - from);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(length), const_cast<char*>(body->constData() + from), &FreeBody, body);
    if (!response) {
        delete body;
        return nullptr;
    }
    if (!reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    return response;
}

// The responses a network thread made last for replies sent again, so a kept answer goes out
// without a response being made, filled and freed for every request (the daemon counts who is
// still sending one). A slot holds a share of the body it was made from: as long as it does, those
// bytes stay where they are, so a reply whose body is at the same place is the same reply.
struct SentAgain
{
    static constexpr qsizetype BodyLimit = 256 * 1024; // larger bodies are not held beyond their reply
    struct Slot
    {
        QByteArray body;
        int status = 0;
        QByteArray contentType;
        QList<std::pair<QByteArray, QByteArray>> headers;
        MHD_Response* response = nullptr;
    };
    std::array<Slot, 4> held;
    size_t next = 0;

    SentAgain() = default;
    SentAgain(const SentAgain&) = delete;
    SentAgain& operator=(const SentAgain&) = delete;
    ~SentAgain()
    {
        for (Slot& slot : held)
            if (slot.response) MHD_destroy_response(slot.response);
    }

    static bool Fits(HttpReply& reply)
    {
        // Only a body that owns its bytes pins them.
        return reply.sentAgain && !reply.body.isEmpty() && reply.body.size() <= BodyLimit &&
               reply.body.data_ptr().isMutable();
    }
    MHD_Response* Find(const HttpReply& reply) const
    {
        for (const Slot& slot : held)
            if (slot.response && slot.body.constData() == reply.body.constData() &&
                slot.body.size() == reply.body.size() && slot.status == reply.status &&
                slot.contentType == reply.contentType && slot.headers == reply.headers)
                return slot.response;
        return nullptr;
    }
    void Keep(const HttpReply& reply, MHD_Response* response)
    {
        Slot& slot = held[next++ % held.size()];
        if (slot.response) MHD_destroy_response(slot.response);
        slot = Slot{reply.body, reply.status, reply.contentType, reply.headers, response};
    }
};
thread_local SentAgain sentAgain;
} // namespace

struct HttpCallbacks
{
    using Exchange = HttpServer::Exchange;

    static HttpReply Status(int status, const char* text)
    {
        return HttpReply::Text(QByteArray(text) + '\n', status);
    }

    // A request the service cannot take now: the pool is full, or the service is stopping, when
    // the connection is closed after it.
    static HttpReply Busy(const HttpServer& self)
    {
        const bool closing = self._Closing.load();
        HttpReply busy = Status(503, closing ? "stopping, try again shortly" : "busy, try again shortly");
        busy.headers.append(
            {QByteArrayLiteral("Retry-After"), QByteArray::number(self._Limits.retryAfterSeconds)});
        if (closing) busy.headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
        return busy;
    }

    static HttpReply TooLarge(const HttpServer& self, const QString& path)
    {
        return self._TooLarge.value(path, Status(413, "the request body is too large"));
    }

    // The raw target as sent (MHD hands the path decoded and the query split up); it also makes the
    // request's state, so every request has one.
    static void* UriLog(void* /*cls*/, const char* uri, MHD_Connection* /*connection*/)
    {
        auto* x = new Exchange;
        x->rawUri = QByteArray(uri);
        x->rawUriAt = uri;
        return x;
    }

    // A header's name in lower case; the names most requests carry come from a table, without a
    // copy of their own for every request.
    static QByteArray HeaderName(const char* key)
    {
        static const QByteArray common[] = {
            QByteArrayLiteral("host"),         QByteArrayLiteral("content-length"),
            QByteArrayLiteral("content-type"), QByteArrayLiteral("soapaction"),
            QByteArrayLiteral("connection"),   QByteArrayLiteral("user-agent"),
            QByteArrayLiteral("accept"),       QByteArrayLiteral("accept-encoding"),
        };
        const qsizetype size = qsizetype(std::strlen(key));
        auto same = [&](const QByteArray& name) { // name: lower case
            if (name.size() != size) return false;
            for (qsizetype i = 0; i < size; ++i) {
                const char c = key[i];
                if (c != name[i] && !(c >= 'A' && c <= 'Z' && char(c + ('a' - 'A')) == name[i])) return false;
            }
            return true;
        };
        for (const QByteArray& name : common)
            if (same(name)) return name;
        return QByteArray(key, size).toLower();
    }

    static MHD_Result Header(void* cls, MHD_ValueKind, const char* key, const char* value)
    {
        auto* x = static_cast<Exchange*>(cls);
        if (std::strpbrk(key, " \t")) x->badHeaderName = true;
        QByteArray& slot = x->request.headers[HeaderName(key)];
        if (!slot.isEmpty()) slot += ", ";
        slot += value ? value : "";
        return MHD_YES;
    }

    static MHD_Result Send(MHD_Connection* connection, Exchange& x, HttpReply reply)
    {
        x.status = reply.status;
        const bool again = SentAgain::Fits(reply);
        if (again)
            if (MHD_Response* kept = sentAgain.Find(reply))
                return MHD_queue_response(connection, unsigned(reply.status), kept);
        MHD_Response* response = MakeResponse(reply, again ? reply.body : std::move(reply.body));
        if (!response) return MHD_NO;
        const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
        if (again)
            sentAgain.Keep(reply, response); // destroyed once a later reply takes its place
        else
            MHD_destroy_response(response);
        return queued;
    }

    static HttpReply Call(const HttpServer::RouteEntry& route, const HttpRequest& request)
    {
        try {
            return route.handler(request);
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("HTTP: ") + request.path + QStringLiteral(": ") +
                               QString::fromUtf8(e.what()));
            return Status(500, "server error");
        }
    }

    // A head that RFC 9112 calls invalid, or a body framed in a way we cannot read: the answer that
    // refuses it, before any route and before any of the body is waited for.
    static std::optional<HttpReply> Malformed(const Exchange& x, const char* version)
    {
        const HttpRequest& r = x.request;
        const auto refuse = [](int status, const char* text) {
            HttpReply reply = Status(status, text);
            // Where this request ends is unknown, so nothing after it on the connection is read.
            reply.headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
            return reply;
        };
        // The daemon hands the target as a C string, so a NUL in it cuts it short: what remains
        // then ends before the version that follows the whole target.
        const bool cut = x.rawUriAt && version && version > x.rawUriAt &&
                         size_t(version - x.rawUriAt) != size_t(x.rawUri.size()) + 1;
        if (cut) return refuse(400, "the target holds a NUL");
        if (x.badHeaderName) return refuse(400, "white space in a header field name");
        if (version && std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 && !r.headers.contains("host"))
            return refuse(400, "HTTP/1.1 request without Host");
        if (const auto te = r.headers.constFind("transfer-encoding"); te != r.headers.constEnd()) {
            if (r.headers.contains("content-length"))
                return refuse(400, "Content-Length together with Transfer-Encoding");
            QList<QByteArray> codings;
            for (const QByteArray& part : te->split(','))
                if (const QByteArray coding = part.split(';').first().trimmed().toLower(); !coding.isEmpty())
                    codings.append(coding);
            // Only a body whose last coding is chunked, applied once, has an end we can find.
            if (codings.isEmpty() || codings.last() != "chunked" || codings.count("chunked") != 1)
                return refuse(400, "the body's length cannot be told from its Transfer-Encoding");
            if (codings.size() > 1) return refuse(501, "transfer coding not supported");
        }
        return std::nullopt;
    }

    static void Start(HttpServer& self, MHD_Connection* connection, const char* method, const char* version,
                      Exchange& x)
    {
        x.started = true;
        x.readAt = NowUs();
        ++self._InFlight;
        HttpRequest& r = x.request;
        r.method = QByteArray(method);
        const QUrl url = QUrl::fromEncoded(x.rawUri);
        r.path = url.path(QUrl::FullyDecoded);
        r.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &Header, &x);
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            r.peer = QHostAddress(info->client_addr);
        r.secure = !self._Limits.tlsCertificate.isEmpty();
        if (self._Closing.load()) {
            x.how = "busy";
            x.reply = Busy(self);
            return;
        }
        if ((x.reply = Malformed(x, version))) return;
        bool pathKnown = false;
        x.route = self.Find(r.method == "HEAD" ? QByteArrayLiteral("GET") : r.method, r.path, &pathKnown);
        if (!x.route) {
            x.reply = pathKnown ? Status(405, "method not allowed") : Status(404, "not found");
            return;
        }
        const QByteArray length = r.Header("content-length");
        if (!length.isEmpty()) {
            bool ok = false;
            const qint64 n = length.toLongLong(&ok);
            if (!ok || n > self._Limits.bodyBytes) {
                x.reply = TooLarge(self, r.path);
                x.draining = ok && n <= DrainLimit;
            } else {
                r.body.reserve(qsizetype(n));
            }
        }
    }

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* /*url*/, const char* method,
                             const char* version, const char* data, size_t* size, void** state)
    {
        auto& self = *static_cast<HttpServer*>(cls);
        auto* x = static_cast<Exchange*>(*state);
        if (!x) *state = x = new Exchange;
        if (!x->started) {
            Start(self, connection, method, version, *x);
            // A refusal goes out before any of the body is read; the connection then closes.
            if (x->reply && !x->draining) return Send(connection, *x, std::move(*x->reply));
            return MHD_YES;
        }
        if (*size != 0) {
            if (x->draining) {
                x->dropped += qint64(*size);
                *size = 0;
                return x->dropped <= DrainLimit ? MHD_YES : MHD_NO;
            }
            // A body without a length (chunked) is counted as it comes.
            if (x->request.body.size() + qint64(*size) > self._Limits.bodyBytes) {
                x->dropped = x->request.body.size() + qint64(*size);
                x->request.body = QByteArray();
                x->reply = TooLarge(self, x->request.path);
                x->draining = true;
                *size = 0;
                return x->dropped <= DrainLimit ? MHD_YES : MHD_NO;
            }
            x->request.body.append(data, qsizetype(*size));
            *size = 0;
            return MHD_YES;
        }
        if (x->reply) return Send(connection, *x, std::move(*x->reply));
        const HttpServer::RouteEntry& route = *x->route;
        if (!route.pool) return Send(connection, *x, Call(route, x->request));
        if (route.quick) {
            std::optional<HttpReply> quick;
            try {
                quick = route.quick(x->request);
            } catch (const std::exception& e) {
                Util::Trace::Write(QStringLiteral("HTTP: ") + x->request.path + QStringLiteral(": ") +
                                   QString::fromUtf8(e.what()));
            }
            if (quick) {
                x->how = "kept";
                return Send(connection, *x, std::move(*quick));
            }
        }
        // Off the network thread: the connection waits, suspended, until its answer is ready.
        MHD_suspend_connection(connection);
        x->how = "pool";
        x->queuedAt = NowUs();
        const bool queued = route.pool->TrySubmit(
            [x, connection] {
                x->pickedAt = NowUs();
                x->reply = Call(*x->route, x->request);
                x->answeredAt = NowUs();
                MHD_resume_connection(connection);
            },
            &x->waiting);
        if (!queued) {
            Metrics::Global().Busy(route.kind);
            x->how = "busy";
            x->queuedAt = 0;
            x->reply = Busy(self);
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    static void Completed(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode end)
    {
        auto& self = *static_cast<HttpServer*>(cls);
        auto* x = static_cast<Exchange*>(*state);
        if (!x) return;
        if (x->started) {
            --self._InFlight;
            Metrics::Global().Request(x->route ? x->route->kind : Metrics::Kind::Other, x->status,
                                      NowUs() - x->readAt);
            if (self._Log) self._Log->Write(*x, int(end), self._Connections.load());
        }
        delete x;
        *state = nullptr;
    }

    static void Connection(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code)
    {
        auto& self = *static_cast<HttpServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            ++self._Connections;
            --self._Handed; // may run before the acceptor counts it: the sum is what holds
        } else
            --self._Connections;
    }
};

HttpServer::HttpServer(HttpLimits limits) : _Limits(limits)
{
    if (!_Limits.accessLog.isEmpty()) _Log = std::make_unique<AccessLog>(_Limits.accessLog);
}

HttpServer::~HttpServer()
{
    Stop();
}

void HttpServer::Route(const QByteArray& method, const QString& path, HttpHandler handler, WorkerPool* pool,
                       Match match)
{
    _Routes.append({method, path, match, std::move(handler), pool, {}, Metrics::KindOf(method, path)});
}

void HttpServer::Route(const QByteArray& method, const QString& path, QuickHandler quick, HttpHandler handler,
                       WorkerPool* pool)
{
    _Routes.append({method, path, Match::Exact, std::move(handler), pool, std::move(quick),
                    Metrics::KindOf(method, path)});
}

const HttpServer::RouteEntry* HttpServer::Find(const QByteArray& method, const QString& path,
                                               bool* pathKnown) const
{
    // Exact paths first, then the longest prefix.
    const RouteEntry* best = nullptr;
    for (const RouteEntry& r : _Routes) {
        const bool hit = r.match == Match::Exact ? path == r.path : path.startsWith(r.path);
        if (!hit) continue;
        *pathKnown = true;
        if (r.method != method) continue;
        if (r.match == Match::Exact) return &r;
        if (!best || r.path.size() > best->path.size()) best = &r;
    }
    return best;
}

quint16 HttpServer::Listen(const QHostAddress& address, quint16 port,
                           const std::function<void(quint16)>& bound)
{
    if (_Daemon || _Listener != -1) return 0;
    sockaddr_storage storage{};
    socklen_t size = sizeof(sockaddr_in);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &bytes, sizeof bytes);
        size = sizeof(sockaddr_in6);
    } else {
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        if (!ok) return 0;
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(v4);
    }
    // The socket is bound here, before any thread starts, so the port is known (and handed to
    // bound) before the first connection can be served. The daemon never sees it: one thread
    // accepts and hands each connection to the daemon, which deals them out to its network threads.
    _Listener = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (_Listener == -1 || ::setsockopt(_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        (storage.ss_family == AF_INET6 &&
         ::setsockopt(_Listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) ||
        ::bind(_Listener, reinterpret_cast<const sockaddr*>(&storage), size) != 0 ||
        ::listen(_Listener, SOMAXCONN) != 0 ||
        ::getsockname(_Listener, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
        Stop();
        return 0;
    }
    const quint16 boundPort =
        ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    if (bound) bound(boundPort);

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
    MHD_OptionItem options[] = {
        {MHD_OPTION_THREAD_POOL_SIZE, std::max(1, _Limits.networkThreads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(_Limits.connections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(_Limits.connectionsPerAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(_Limits.timeoutSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(_Limits.connectionMemory), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&HttpCallbacks::UriLog), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&HttpCallbacks::Completed), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&HttpCallbacks::Connection), this},
        {MHD_OPTION_END, 0, nullptr}, // the TLS options take this place and the next two
        {MHD_OPTION_END, 0, nullptr},
        {MHD_OPTION_END, 0, nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    if (!_Limits.tlsCertificate.isEmpty()) {
        // Only TLS 1.2 and 1.3 and only AEAD ciphers, AES-128-GCM first (the cheapest where the CPU
        // has AES instructions, as every current phone does), chosen by this order rather than the
        // client's. The key and certificate texts live in _Limits, as long as the daemon.
        static const char priorities[] =
            "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-128-GCM:"
            "+CHACHA20-POLY1305:+AES-256-GCM:%SERVER_PRECEDENCE";
        flags |= MHD_USE_TLS;
        MHD_OptionItem* tls = options + std::size(options) - 4;
        tls[0] = {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(_Limits.tlsCertificate.constData())};
        tls[1] = {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(_Limits.tlsKey.constData())};
        tls[2] = {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(priorities)};
    }
    _Daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpCallbacks::Access, this, MHD_OPTION_ARRAY,
                               options, MHD_OPTION_END);
    _Wake = _Daemon ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (_Wake == -1) {
        Stop();
        return 0;
    }
    _Acceptor = std::thread([this] { Accept(); });
    return boundPort;
}

void HttpServer::Accept()
{
    // Every new connection goes to the daemon, which starts it on the network thread its number
    // picks (the next one with room), so a burst of them is dealt out evenly. At the limit of open
    // connections new ones wait in the backlog, as they do when the daemon accepts them itself; the
    // per-address limit is the daemon's.
    const unsigned limit = _Limits.connections;
    for (;;) {
        pollfd fds[2] = {{_Wake, POLLIN, 0}, {_Listener, POLLIN, 0}};
        // Connections handed over count at once: the daemon starts them a moment later.
        const bool full = _Connections.load() + _Handed.load() >= int(limit);
        const int ready = ::poll(fds, full ? 1 : 2, full ? 10 : -1);
        if (ready < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (full || ready <= 0 || !(fds[1].revents & POLLIN)) continue;
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int s =
            ::accept4(_Listener, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s < 0) {
            // Out of descriptors: a pause rather than a busy loop; the connection stays queued.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(fds, 1, 10);
            continue;
        }
        // Refused (the per-address limit, no room left): the daemon closes the socket.
        if (MHD_add_connection(_Daemon, s, reinterpret_cast<const sockaddr*>(&address), size) == MHD_YES)
            ++_Handed;
    }
}

void HttpServer::StopListening()
{
    // From here on new requests on open connections are refused (see Busy), so keep-alive clients
    // let go while the requests in hand are answered. Connections still in the backlog are reset
    // when the listening socket closes.
    _Closing = true;
    if (!_Acceptor.joinable()) return;
    const quint64 one = 1;
    // An eventfd refuses a write only at its maximum count, when a wake-up is waiting anyway.
    [[maybe_unused]] const ssize_t written = ::write(_Wake, &one, sizeof one);
    _Acceptor.join();
    ::close(_Listener);
    _Listener = -1;
}

void HttpServer::Stop()
{
    StopListening();
    if (_Daemon) MHD_stop_daemon(_Daemon);
    _Daemon = nullptr;
    if (_Listener != -1) ::close(_Listener);
    if (_Wake != -1) ::close(_Wake);
    _Listener = _Wake = -1;
}

} // namespace Tavlo::Service
