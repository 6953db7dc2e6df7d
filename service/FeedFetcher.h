#pragma once
// FeedFetcher: GET requests for the feeds the service reads (weather, news), on a network thread of
// its own, so no request of a device waits on the network's event handling. Addresses that name
// this service's own files are answered in place by the local resolver; everything else is fetched
// under these rules:
// - only http and https, TLS errors fail the fetch, a redirect never goes from https to http and
//   at most MaxRedirects are followed;
// - the host is resolved first and the fetch goes to the address found, so a feed cannot make the
//   service reach its own network: by default only public addresses (no loopback, private,
//   link-local, multicast or unspecified ones, IPv4 or IPv6, mapped forms included) are fetched,
//   each redirect checked again;
// - the body is read as it arrives and the fetch ends once it passes the size cap, or once the
//   whole transfer (lookups and redirects included) takes longer than the time-out.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;
class QHostAddress;

namespace Tavlo::Service {

class FeedFetcher
{
public:
    struct Result
    {
        bool ok = false;
        QByteArray body;
        QString error;          // why it failed, for the log
        QByteArray contentType; // the answer's Content-Type, when it came over HTTP
    };
    using Done = std::function<void(Result)>;
    // Answers an address in place (this service's own files), or nullopt to go to the network.
    using LocalResolver = std::function<std::optional<Result>(const QUrl&)>;
    // Whether an address a host resolves to may be fetched from.
    using AddressPolicy = bool (*)(const QHostAddress&);

    static constexpr int DefaultTimeoutMs = 3000;
    static constexpr qint64 MaxBodyBytes = 4 * 1024 * 1024;
    static constexpr int MaxRedirects = 3;

    explicit FeedFetcher(int timeoutMs = DefaultTimeoutMs);
    ~FeedFetcher();
    FeedFetcher(const FeedFetcher&) = delete;
    FeedFetcher& operator=(const FeedFetcher&) = delete;

    int TimeoutMs() const { return _TimeoutMs; }
    void SetLocalResolver(LocalResolver resolver) { _Local = std::move(resolver); }
    // Set before the first fetch. The default is IsPublicAddress.
    void SetAddressPolicy(AddressPolicy policy) { _Policy = policy; }
    // For tests: a smaller cap than MaxBodyBytes.
    void SetMaxBodyBytes(qint64 bytes) { _MaxBodyBytes = bytes; }

    static bool IsPublicAddress(const QHostAddress& address);
    static bool AnyAddress(const QHostAddress&) { return true; }

    // done runs exactly once: at once for a local or refused address, else on the network thread.
    void Get(const QUrl& url, Done done);

private:
    int _TimeoutMs;
    qint64 _MaxBodyBytes = MaxBodyBytes;
    AddressPolicy _Policy = &IsPublicAddress;
    LocalResolver _Local;
    std::thread _Thread;
    QObject* _Worker = nullptr; // lives on _Thread
};

} // namespace Tavlo::Service
