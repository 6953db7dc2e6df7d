/*
 * Works out the scheme and host that generated addresses start with, and parses the settings this
 * depends on. Of starts from the connection's scheme and the host its caller checked, then lets a
 * listed proxy's headers replace either one. Header values pass through Scheme or IsPlainHost
 * first, so a malformed one leaves the connection's value standing. Nothing is changed after
 * construction.
 */
#include "PublicOrigin.h"

#include <QRegularExpression>
#include <QUrl>

namespace Tavlo::Service {

namespace {
constexpr qsizetype HostLimit = 300;

// "a, b" gives "b"; an empty list or a trailing comma gives an empty value, which the later checks
// turn down.
QByteArray LastItem(const QByteArray& list)
{
    const qsizetype comma = list.lastIndexOf(',');
    return (comma < 0 ? list : list.mid(comma + 1)).trimmed();
}

std::optional<QString> Scheme(QByteArray proto)
{
    proto = proto.trimmed().toLower();
    if (proto == "http" || proto == "https") return QString::fromLatin1(proto);
    return std::nullopt;
}

// The proto and host of the last element of a Forwarded header (the one the nearest proxy added):
// elements separated by commas, pairs by semicolons, values a token or a quoted string.
void ReadForwarded(const QByteArray& header, QByteArray* proto, QByteArray* host)
{
    // Commas inside quoted strings do not separate elements.
    qsizetype start = 0;
    // For="a,b";proto=http, proto=https the comma in quotes is passed over and start ends up after
    // the second one, leaving proto=https.
    bool quoted = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (c == '\\' && quoted)
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            start = i + 1;
    }
    const QByteArray element = header.mid(start);
    for (const QByteArray& pair : element.split(';')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0) continue;
        const QByteArray name = pair.left(eq).trimmed().toLower();
        QByteArray value = pair.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            QByteArray unquoted;
            for (qsizetype i = 1; i + 1 < value.size(); ++i) {
                // Drops the backslash and keeps the character after it, so "a\"b" yields a"b. A
                // backslash just before the closing quote has nothing to escape and stays.
                if (value[i] == '\\' && i + 2 < value.size()) ++i;
                unquoted += value[i];
            }
            value = unquoted;
        }
        if (name == "proto")
            *proto = value;
        else if (name == "host")
            *host = value;
    }
}
} // namespace

std::optional<PublicOrigin::Subnet> PublicOrigin::ParseProxy(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype slash = t.indexOf(u'/');
    const QHostAddress address(slash < 0 ? t : t.left(slash));
    if (address.isNull()) return std::nullopt;
    const int maxBits = address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32;
    int bits = maxBits;
    if (slash >= 0) {
        bool ok = false;
        bits = t.mid(slash + 1).toInt(&ok);
        // toInt would accept "+8", hence the separate test for a plus sign; an empty part after
        // the slash fails in toInt.
        if (!ok || bits < 0 || bits > maxBits || t.mid(slash + 1).contains(u'+')) return std::nullopt;
    }
    return Subnet{address, bits};
}

std::optional<QString> PublicOrigin::ParsePublicUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString kept = url.toString(QUrl::FullyEncoded);
    while (kept.endsWith(u'/'))
        kept.chop(1);
    return kept;
}

bool PublicOrigin::IsPlainHost(QByteArrayView host)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252})|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?$)"));
    return !host.isEmpty() && host.size() <= HostLimit && plain.match(QString::fromLatin1(host)).hasMatch();
}

bool PublicOrigin::Trusted(const QHostAddress& peer) const
{
    if (peer.isNull()) return false;
    // An IPv4 peer may arrive in its IPv6-mapped form on a dual-stack listener.
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    const QHostAddress plain = mapped ? QHostAddress(v4) : peer;
    for (const Subnet& s : _Settings.trustedProxies)
        if (plain.isInSubnet(s.first, s.second)) return true;
    return false;
}

QString PublicOrigin::Of(const HttpRequest& request, const QString& checkedHost) const
{
    if (!_Settings.publicUrl.isEmpty()) return _Settings.publicUrl;
    QString scheme = request.secure ? QStringLiteral("https") : QStringLiteral("http");
    QString host = checkedHost;
    if (HasProxies() && Trusted(request.peer)) {
        QByteArray proto, forwardedHost;
        const QByteArray forwarded = request.Header("forwarded");
        // A Forwarded header shuts out the X-Forwarded ones entirely, even if it lacks a proto or
        // host, so the two sources are never mixed.
        if (!forwarded.isEmpty()) {
            ReadForwarded(forwarded, &proto, &forwardedHost);
        } else {
            proto = LastItem(request.Header("x-forwarded-proto"));
            forwardedHost = LastItem(request.Header("x-forwarded-host"));
        }
        if (const auto s = Scheme(proto)) scheme = *s;
        if (IsPlainHost(forwardedHost)) host = QString::fromLatin1(forwardedHost);
    }
    return scheme + QStringLiteral("://") + host;
}

} // namespace Tavlo::Service
