// Where the addresses the service hands out start: the public URL, a trusted proxy's forwarding
// headers, or the connection's own scheme and Host header; forwarding headers from any other peer
// change nothing.
#include "PublicOrigin.h"

#include <QTest>

using namespace Tavlo::Service;

// The headers column of origin_data() and its QFETCH in origin() pass this list type through Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestPublicOrigin : public QObject
{
    Q_OBJECT

private slots:
    void origin_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QList<QByteArray>>("headers"); // name, value, name, value, ...
        QTest::addColumn<QString>("expected");
        using H = QList<QByteArray>;
        // The first address lies inside the subnet that origin() trusts, the second outside it;
        // choosing between them is what makes a row trusted or not.
        const QString proxy = QStringLiteral("10.1.2.3"), other = QStringLiteral("192.0.2.7");
        QTest::newRow("direct, plain") << other << false << H{} << "http://own:80";
        // The own host goes through as given: port 80 stays even though the scheme becomes https.
        QTest::newRow("direct, over TLS") << other << true << H{} << "https://own:80";
        QTest::newRow("untrusted X-Forwarded-Proto")
            << other << false << H{"x-forwarded-proto", "https", "x-forwarded-host", "evil.example"}
            << "http://own:80";
        QTest::newRow("untrusted Forwarded")
            << other << false << H{"forwarded", "proto=https;host=evil.example"} << "http://own:80";
        QTest::newRow("trusted X-Forwarded-Proto")
            << proxy << false << H{"x-forwarded-proto", "https"} << "https://own:80";
        // The scheme is matched without regard to case and comes out in lower case.
        QTest::newRow("trusted, both X- headers")
            << proxy << false << H{"x-forwarded-proto", "HTTPS", "x-forwarded-host", "app.example.org"}
            << "https://app.example.org";
        // Proxies append to the list, so the rightmost value is the one the trusted peer wrote;
        // "http" before it may come from anyone.
        QTest::newRow("trusted, the nearest proxy's value counts")
            << proxy << false << H{"x-forwarded-proto", "http, https"} << "https://own:80";
        // The header replaces the connection's scheme in both directions, here from https down to
        // http.
        QTest::newRow("trusted, a proxy on TLS saying http")
            << proxy << true << H{"x-forwarded-proto", "http"} << "http://own:80";
        QTest::newRow("trusted Forwarded with quoted host")
            << proxy << false << H{"forwarded", "for=198.51.100.1;proto=https;host=\"app.example.org:8443\""}
            << "https://app.example.org:8443";
        // Only the last element is read, and nothing is carried over from earlier ones:
        // host=a.example is dropped and the host falls back to own:80. The quoted IPv6 address
        // also must not upset the splitting.
        QTest::newRow("trusted Forwarded, last element")
            << proxy << false
            << H{"forwarded", "proto=http;host=a.example, for=\"[2001:db8::1]\";proto=https"}
            << "https://own:80";
        // Splitting at every comma would cut the last element inside "x,y" and lose b.example,
        // which stands before it.
        QTest::newRow("trusted Forwarded, a quoted comma stays in its element")
            << proxy << false << H{"forwarded", "proto=http, host=\"b.example\";for=\"x,y\";proto=https"}
            << "https://b.example";
        // The mere presence of Forwarded rules out the X- headers, even when it names neither
        // proto nor host; both parts then come from the connection.
        QTest::newRow("trusted Forwarded wins over X- headers")
            << proxy << false << H{"forwarded", "for=198.51.100.1", "x-forwarded-proto", "https"}
            << "http://own:80";
        QTest::newRow("trusted, unknown scheme ignored")
            << proxy << false << H{"x-forwarded-proto", "ftp"} << "http://own:80";
        // The slash, quote and angle brackets cannot be part of a host, so the whole value is
        // dropped rather than trimmed to its valid start.
        QTest::newRow("trusted, a host that is no host ignored")
            << proxy << false << H{"x-forwarded-host", "evil.example/\"><x"} << "http://own:80";
        QTest::newRow("trusted IPv6 host")
            << proxy << false << H{"x-forwarded-host", "[2001:db8::5]:8443"} << "http://[2001:db8::5]:8443";
        // A dual-stack socket reports IPv4 peers in this form, and it has to match the IPv4 subnet
        // all the same.
        QTest::newRow("trusted peer in IPv6-mapped form")
            << QStringLiteral("::ffff:10.1.2.3") << false << H{"x-forwarded-proto", "https"}
            << "https://own:80";
    }
    void origin()
    {
        QFETCH(QString, peer);
        QFETCH(bool, secure);
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QString, expected);
        PublicOrigin::Settings settings;
        settings.trustedProxies = {*PublicOrigin::ParseProxy(QStringLiteral("10.0.0.0/8"))};
        const PublicOrigin origin(settings);
        HttpRequest request;
        request.peer = QHostAddress(peer);
        request.secure = secure;
        // Takes the list in pairs: four entries give i = 0 and 2, an empty list gives no headers,
        // and a name without a value at the end is skipped.
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
            request.headers.insert(headers[i], headers[i + 1]);
        QCOMPARE(origin.Of(request, QStringLiteral("own:80")), expected);
    }

    void publicUrlWins()
    {
        PublicOrigin::Settings settings;
        settings.publicUrl = *PublicOrigin::ParsePublicUrl(QStringLiteral("https://app.example.org/tavlo/"));
        settings.trustedProxies = {*PublicOrigin::ParseProxy(QStringLiteral("10.0.0.0/8"))};
        HttpRequest request;
        request.peer = QHostAddress(QStringLiteral("10.1.2.3"));
        request.headers.insert("x-forwarded-proto", "http");
        request.headers.insert("x-forwarded-host", "other.example");
        QCOMPARE(PublicOrigin(settings).Of(request, QStringLiteral("own:80")),
                 QStringLiteral("https://app.example.org/tavlo"));
    }

    void parseProxy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("inside");  // an address inside the subnet, when valid
        QTest::addColumn<QString>("outside"); // and one outside, when there is one
        // Without a prefix length the subnet is that single address, so its direct neighbour is
        // already outside.
        QTest::newRow("one address") << "127.0.0.1" << true << "127.0.0.1"
                                     << "127.0.0.2";
        // Every IPv4 address matches, which leaves none to name as outside.
        QTest::newRow("/0") << "0.0.0.0/0" << true << "203.0.113.9"
                            << "";
        QTest::newRow("/32, the limit") << "10.0.0.1/32" << true << "10.0.0.1"
                                        << "10.0.0.2";
        QTest::newRow("/33, past it") << "10.0.0.1/33" << false << ""
                                      << "";
        QTest::newRow("/8") << "10.0.0.0/8" << true << "10.255.0.1"
                            << "11.0.0.1";
        QTest::newRow("IPv6 /128, the limit") << "::1/128" << true << "::1"
                                              << "::2";
        QTest::newRow("IPv6 /129, past it") << "::1/129" << false << ""
                                            << "";
        // Reading the missing number as 0 would turn a typing slip into trust for every IPv4
        // address.
        QTest::newRow("empty bits") << "10.0.0.0/" << false << ""
                                    << "";
        // Ordinary integer parsing accepts a leading plus, so this row holds the parser to digits
        // alone.
        QTest::newRow("signed bits") << "10.0.0.0/+8" << false << ""
                                     << "";
        QTest::newRow("negative bits") << "10.0.0.0/-1" << false << ""
                                       << "";
        QTest::newRow("a name") << "proxy.example" << false << ""
                                << "";
    }
    void parseProxy()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, inside);
        QFETCH(QString, outside);
        const auto subnet = PublicOrigin::ParseProxy(text);
        // QCOMPARE leaves the function on a mismatch, so past the next line the subnet is known to
        // hold a value and may be dereferenced.
        QCOMPARE(subnet.has_value(), valid);
        if (!valid) return;
        PublicOrigin::Settings settings;
        settings.trustedProxies = {*subnet};
        const PublicOrigin origin(settings);
        QVERIFY(origin.Trusted(QHostAddress(inside)));
        if (!outside.isEmpty()) QVERIFY(!origin.Trusted(QHostAddress(outside)));
    }

    void parsePublicUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("https host") << "https://app.example.org"
                                    << "https://app.example.org";
        // The slash goes so that a path can be appended without doubling it.
        QTest::newRow("trailing slash") << "https://app.example.org/"
                                        << "https://app.example.org";
        QTest::newRow("port and path") << "https://app.example.org:8443/tavlo"
                                       << "https://app.example.org:8443/tavlo";
        QTest::newRow("plain http") << "http://127.0.0.1:8245"
                                    << "http://127.0.0.1:8245";
        QTest::newRow("no scheme") << "app.example.org"
                                   << "";
        QTest::newRow("other scheme") << "ftp://app.example.org"
                                      << "";
        QTest::newRow("user") << "https://me@app.example.org"
                              << "";
        QTest::newRow("query") << "https://app.example.org/?a=1"
                               << "";
        QTest::newRow("fragment") << "https://app.example.org/#x"
                                  << "";
    }
    void parsePublicUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // A refusal comes back as an empty optional and is turned into an empty string, matching
        // the empty "kept" of the refused rows.
        QCOMPARE(PublicOrigin::ParsePublicUrl(text).value_or(QString()), kept);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPublicOrigin)
#include "tst_publicorigin.moc"
