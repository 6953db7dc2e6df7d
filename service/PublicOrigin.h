#pragma once
// PublicOrigin: the address under which a device reaches this service, the start of every address
// the service hands out (the WSDL's endpoint, the automatic image service, the pages, the map
// tiles). A configured public URL wins; else a trusted proxy's Forwarded (or X-Forwarded-Proto and
// X-Forwarded-Host) header; else the scheme of the connection and its Host header. Forwarding headers
// from any other peer are ignored, as a client could otherwise name any scheme and host.
#include "HttpMessage.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace Tavlo::Service {

class PublicOrigin
{
public:
    using Subnet = std::pair<QHostAddress, int>;
    struct Settings
    {
        QString publicUrl; // "https://host[:port][/path]", without a trailing slash; empty: none
        QList<Subnet> trustedProxies;
    };

    PublicOrigin() = default;
    explicit PublicOrigin(Settings settings) : _Settings(std::move(settings)) {}

    // "ADDR" or "ADDR/BITS"; nullopt when it is neither.
    static std::optional<Subnet> ParseProxy(const QString& text);
    // The public URL in its kept form; nullopt for anything but an absolute http(s) address without
    // user, query or fragment.
    static std::optional<QString> ParsePublicUrl(const QString& text);
    // A host[:port] as a Host header may name it: a name or IPv4 address, or an IPv6 one in brackets.
    static bool IsPlainHost(QByteArrayView host);

    bool Trusted(const QHostAddress& peer) const;
    // Whether the origin depends on more than the connection's scheme and Host header.
    bool Fixed() const { return !_Settings.publicUrl.isEmpty(); }
    bool HasProxies() const { return !_Settings.trustedProxies.isEmpty(); }

    // "scheme://host[:port]" or the public URL. checkedHost: the request's Host header when plain,
    // else this service's own address.
    QString Of(const HttpRequest& request, const QString& checkedHost) const;

private:
    Settings _Settings;
};

} // namespace Tavlo::Service
