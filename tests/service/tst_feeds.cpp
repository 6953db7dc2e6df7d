// The service's feeds: weather codes and values as the app shows them, RSS and Atom read and their
// HTML reduced to the safe tags, the cache's age, last-good and log-once rules, and fetches against
// loopback servers that are slow, not there, redirect, or send without end; which addresses may be
// fetched at all.
#include "FeedCache.h"
#include "FeedFetcher.h"
#include "FeedFixtures.h"
#include "NewsFeed.h"
#include "WeatherFeed.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Tavlo::Service;

namespace {

// Besides being read as weather, these bytes serve below as the body that fetches must deliver
// unchanged.
const QByteArray& Forecast = FeedFixtures::Forecast;

// Flattens the direct children into one string, so that names, order and texts are checked by a
// single comparison. A child "Temp" holding "-3 °C" followed by "Icon" holding "fog" gives
// "Temp=-3 °C;Icon=fog;". An element without children gives an empty string.
QString Children(const Tavlo::Util::XmlElement& e)
{
    QString text;
    for (const auto& c : e.Children())
        text += c.Name() + u'=' + c.Text() + u';';
    return text;
}

// Answers every connection after delayMs with the body (or a redirect to redirectTo), or closes
// at once when body is empty. With endless set it sends a chunked body without end instead, as
// fast as the peer takes it or a byte per trickleMs, and counts what the peer took.
class FakeHttp : public QTcpServer
{
public:
    QByteArray body;
    QByteArray redirectTo;
    int delayMs = 0;
    bool endless = false;
    int trickleMs = 0;
    // Counts requests whose headers ended, not connections, so a test can tell that a server was
    // contacted but asked for nothing.
    QAtomicInt requests = 0;
    // Bytes the socket has passed on to the system, chunk framing included and added up over the
    // server's connections. It is counted in the fast endless mode; the trickle mode returns
    // before the counting is connected.
    qint64 sent = 0;
    FakeHttp()
    {
        // Port 0 lets the system pick a free port, so several servers can run side by side in one
        // test. Url() reads the chosen port back.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied here.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    requests.ref();
                    if (endless) {
                        Endless(s);
                        return;
                    }
                    // The socket is the timer's context: if the server and its sockets are
                    // destroyed while an answer is still pending, the callback is dropped and
                    // touches nothing dead. The body and the redirect are read when the timer
                    // fires, not when the request came.
                    QTimer::singleShot(delayMs, s, [this, s] {
                        if (!redirectTo.isEmpty())
                            s->write("HTTP/1.1 302 Found\r\nLocation: " + redirectTo +
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        else
                            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                     body);
                        // Closing waits until the bytes queued above are written, so the answer
                        // goes out whole before the connection ends as its header announced.
                        s->disconnectFromHost();
                    });
                });
            }
        });
    }
    // The address is given as a number, so no name lookup is involved. The path has no effect,
    // since the server answers without looking at it.
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/forecast").arg(serverPort())); }

private:
    // Sends the headers and then one of two bodies that have no closing zero-length chunk, so the
    // peer cannot see an end and has to stop by its own limits.
    void Endless(QTcpSocket* s)
    {
        // A small system send buffer keeps the count in sent close to what the peer has really
        // taken; with a large one, many bytes would count as sent while still waiting on this
        // side.
        s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        if (trickleMs) {
            auto* timer = new QTimer(s);
            // A complete chunk with a single byte of data: length 1 in hex, then "<". The timer
            // belongs to the socket and ends with it.
            connect(timer, &QTimer::timeout, s, [s] { s->write("1\r\n<\r\n"); });
            timer->start(trickleMs);
            return;
        }
        // Built once and shared by the connections. The length line is in hex: 64 * 1024 = 65536
        // bytes are announced as "10000", and with the length line and line ends the chunk is
        // 65545 bytes long.
        static const QByteArray chunk = [] {
            const QByteArray data(64 * 1024, 'x');
            return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        }();
        auto more = [this, s] {
            // Queues at most a little ahead of the peer. Starting from an empty queue, two chunks
            // go in (131090 bytes) and the loop stops; without this bound it would fill memory,
            // because a write only adds to the socket's buffer while control stays here. The limit
            // of 1 GiB ends the sending even if the peer goes on reading.
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 2 * chunk.size() &&
                   sent < (qint64(1) << 30))
                s->write(chunk);
        };
        // Refills the queue whenever part of it has left, so the speed is set by the peer. The
        // lambda is captured by value because the local one is gone once this method returns.
        connect(s, &QTcpSocket::bytesWritten, s, [this, more](qint64 n) {
            sent += n;
            more();
        });
        more();
    }
};

// Answers every connection over TLS with a certificate for "localhost" alone.
class FakeHttps : public QTcpServer
{
public:
    // Both have to be set before the event loop takes the first connection: the server listens
    // from its constructor on, and they are handed to the socket as the connection comes in.
    QSslCertificate certificate;
    QSslKey key;
    FakeHttps() { listen(QHostAddress::LocalHost, 0); }

protected:
    // The base class would wrap the descriptor in a plain QTcpSocket. Here it becomes a QSslSocket
    // owned by the server, which is handled on the spot and not put in the queue of pending
    // connections.
    void incomingConnection(qintptr descriptor) override
    {
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(descriptor)) return;
        s->setLocalCertificate(certificate);
        s->setPrivateKey(key);
        // What is read here is already decrypted, so the answer is sent only after the handshake.
        // A client that turns the certificate down gets no body.
        connect(s, &QSslSocket::readyRead, s, [s] {
            if (!s->readAll().contains("\r\n\r\n")) return;
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsicher");
            s->disconnectFromHost();
        });
        // Starts the handshake in the server's role. The certificate and key must be in place by
        // now, since they are what is presented to the client.
        s->startServerEncryption();
    }
};

} // namespace

// A slot ending in _data fills a table, and the slot of the same name runs once per row; QTEST
// compares a result with the column it names. The fake servers live on the test's own thread, so
// they answer only while its event loop runs, which is what the QTRY macros see to while they
// wait. Callbacks of network fetches come on the fetcher's thread, hence the atomic flags.
class FeedsTest : public QObject
{
    Q_OBJECT

private slots:
    void conditionCodes_data()
    {
        QTest::addColumn<int>("wmo");
        QTest::addColumn<QString>("code");
        // Several codes may share one condition, as 45 and 48 do with "fog". A code without an
        // entry, inside the range (42) or below it (-1), gives an empty string and not a
        // neighbour's condition.
        const std::pair<int, const char*> rows[] = {{0, "sunny"},
                                                    {1, "mostly_sunny"},
                                                    {2, "partly_cloudy"},
                                                    {3, "cloudy"},
                                                    {4, "smoke"},
                                                    {5, "haze"},
                                                    {6, "dust"},
                                                    {10, "mist"},
                                                    {45, "fog"},
                                                    {48, "fog"},
                                                    {51, "chance_of_rain"},
                                                    {61, "rain"},
                                                    {65, "rain"},
                                                    {56, "sleet"},
                                                    {66, "icy"},
                                                    {68, "rain_snow"},
                                                    {71, "flurries"},
                                                    {73, "snow"},
                                                    {85, "chance_of_snow"},
                                                    {80, "showers"},
                                                    {95, "thunderstorm"},
                                                    {99, "storm"},
                                                    {-1, ""},
                                                    {42, ""}};
        for (const auto& [wmo, code] : rows)
            QTest::addRow("%d", wmo) << wmo << QString::fromLatin1(code);
    }
    void conditionCodes()
    {
        QFETCH(int, wmo);
        QTEST(WeatherFeed::ConditionCode(wmo), "code");
    }

    void weatherInTheContentsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("firstDay");
        // The literals are read as UTF-8 into the QString columns, which the degree sign depends
        // on. Between the two rows only the weekday's name and the order of the date differ: 24
        // December 2026 is "24.12.2026" or "12/24/2026". Units, wind direction and condition codes
        // stay the same.
        QTest::newRow("de") << "de"
                            << "DayOfWeek=Donnerstag;Date=24.12.2026;Temp=-3 °C;Condition=mostly_sunny;"
                               "Humidity=62 %;WindSpeed=12 km/h;WindDirection=NW;Icon=mostly_sunny;"
                            << "DayOfWeek=Donnerstag;Date=24.12.2026;TempLow=-7 °C;TempHigh=1 °C;"
                               "Condition=mostly_sunny;Icon=mostly_sunny;";
        QTest::newRow("en") << "en"
                            << "DayOfWeek=Thursday;Date=12/24/2026;Temp=-3 °C;Condition=mostly_sunny;"
                               "Humidity=62 %;WindSpeed=12 km/h;WindDirection=NW;Icon=mostly_sunny;"
                            << "DayOfWeek=Thursday;Date=12/24/2026;TempLow=-7 °C;TempHigh=1 °C;"
                               "Condition=mostly_sunny;Icon=mostly_sunny;";
    }
    void weatherInTheContentsLanguage()
    {
        QFETCH(QString, language);
        QString error;
        const auto report = WeatherFeed::Parse(Forecast, &error);
        QVERIFY2(report, qPrintable(error));
        auto weather = Tavlo::Util::XmlElement::Create("Weather");
        WeatherFeed::Write(weather, QStringLiteral("Sonnwies"), *report, language);
        QCOMPARE(weather.FirstChild("City").FirstChild("Name").Text(), QStringLiteral("Sonnwies"));
        QTEST(Children(weather.FirstChild("Current")), "current");
        // City and Current come first, then one element per forecast day. That makes four for two
        // days, with the days at indexes 2 and 3.
        const auto children = weather.Children();
        // Yesterday is no forecast; an unknown code gives no condition; -0.4 is written as 0.
        QCOMPARE(children.size(), size_t(4));
        QTEST(Children(children[2]), "firstDay");
        QVERIFY(Children(children[3]).contains(u"TempLow=0 °C;TempHigh=-1 °C;Condition=;Icon=;"));
    }

    void weatherThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("no data") << FeedFixtures::NoData;
    }
    void weatherThatCannotBeRead()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!WeatherFeed::Parse(json, &error));
        QVERIFY(!error.isEmpty());
    }

    // A code is read only when it is a whole number of the table's range.
    void weatherCodeRange_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("condition");
        // The row's text is put into the JSON as it stands, so the parser meets a real number.
        // 1e25 fits no int, and converting it unchecked would be undefined in C++, so the range
        // has to be tested first. 2.5 must not be cut to 2, which would show "partly_cloudy".
        QTest::newRow("last of the table") << QByteArray("99") << "storm";
        QTest::newRow("past it") << QByteArray("100") << "";
        QTest::newRow("beyond int") << QByteArray("1e25") << "";
        QTest::newRow("negative") << QByteArray("-1e25") << "";
        QTest::newRow("fraction") << QByteArray("2.5") << "";
    }
    void weatherCodeRange()
    {
        QFETCH(QByteArray, code);
        QString error;
        const auto report = WeatherFeed::Parse(
            R"({"daily": {"time": ["2026-12-24"], "weather_code": [)" + code + "]}}", &error);
        // A code that cannot be used costs the day its condition, not its place in the report: one
        // day is expected in every row.
        QVERIFY2(report && report->days.size() == 1, qPrintable(error));
        QTEST(WeatherFeed::ConditionCode(report->days.front().code), "condition");
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("clean");
        QTest::newRow("allowed tags kept, attributes gone")
            << "<p class='x' onclick='evil()'>A <b>b</b> <i>i</i> <em>e</em> <strong>s</strong><br/>z</p>"
            << "<p>A <b>b</b> <i>i</i> <em>e</em> <strong>s</strong><br>z</p>";
        QTest::newRow("script and its content")
            << "a<script type='text/javascript'>alert('<b>x</b>')</script>b"
            << "ab";
        QTest::newRow("style and its content") << "<style>p{color:red}</style><p>t</p>"
                                               << "<p>t</p>";
        QTest::newRow("image") << "<p>x<img src='http://x.test/a.png' onerror='evil()'>y</p>"
                               << "<p>xy</p>";
        // Only the address is dropped. The tag and its text stay, so the sentence around a refused
        // link remains readable.
        QTest::newRow("javascript link") << "<a href='javascript:alert(1)'>klick</a>"
                                         << "<a>klick</a>";
        // The address is decoded and escaped again exactly once: "&amp;" comes out as "&amp;", not
        // as "&amp;amp;". The unquoted target attribute goes like other attributes.
        QTest::newRow("web link kept") << "<a href=\"https://x.test/?a=1&amp;b=2\" target=_blank>l</a>"
                                       << "<a href=\"https://x.test/?a=1&amp;b=2\">l</a>";
        // Escaped angle brackets must come out escaped, or text that merely mentions a tag would
        // turn into one. The numeric reference 8364 becomes the euro sign, while the unknown
        // "&bogus;" stays text with its ampersand escaped.
        QTest::newRow("entities decoded and escaped again")
            << "K&auml;se &amp; Brot &lt;script&gt; &#8364; &bogus;"
            << "Käse &amp; Brot &lt;script&gt; € &amp;bogus;";
        // At "</b>" the inner "<i>" is still open, so it is closed first and the result nests
        // properly. The "</p>" has no open partner and disappears.
        QTest::newRow("unclosed closed, stray end dropped") << "<b>fett<i>kursiv</b></p>rest"
                                                            << "<b>fett<i>kursiv</i></b>rest";
        QTest::newRow("comments and unknown tags") << "<div>a<!-- <script>x</script> --><span>b</span></div>"
                                                   << "ab";
        // "<scr<script>" is taken as one unknown tag up to the first ">", so no script element is
        // opened and "x" stays as text. The stray end tags are dropped, and the ">" left after
        // "ipt" is escaped, so the remaining pieces cannot join into a tag.
        QTest::newRow("nested script trick") << "<scr<script>x</script>ipt>alert(1)</script>"
                                             << "xipt&gt;alert(1)";
        // The break stands between the two items, with none before the first or after the last.
        QTest::newRow("blocks break lines") << "<ul><li>eins</li><li>zwei</li></ul>"
                                            << "eins<br>zwei";
    }
    void sanitize()
    {
        QFETCH(QString, html);
        QTEST(NewsFeed::SanitizeHtml(html), "clean");
    }

    void rssFeed()
    {
        const QByteArray& rss = FeedFixtures::Rss;
        QString error;
        const auto items = NewsFeed::Parse(rss, &error);
        QVERIFY2(items, qPrintable(error));
        QCOMPARE(items->size(), size_t(2));
        QCOMPARE(items->at(0).title, QStringLiteral("Neu")); // newest first
        QCOMPARE(items->at(1).title, QStringLiteral("Älter & gut"));
        QCOMPARE(items->at(1).description, QStringLiteral("<p>Hallo\n <a>hier</a></p>"));
        auto element = Tavlo::Util::XmlElement::Create("RSS");
        NewsFeed::Write(element, *items, 10, QUrl(QStringLiteral("http://feeds.test/news.xml")));
        // The description is HTML carried as the element's text, so its tags appear escaped here.
        // The older item is written without any Link element, not with an empty one.
        QCOMPARE(element.ToString(),
                 QStringLiteral(
                     "<RSS><RSSNews><Title>Neu</Title><Image>http://feeds.test/bilder/neu.jpg</Image>"
                     "<Description>&lt;b&gt;fett&lt;/b&gt;</Description><Link>https://x.test/neu</Link>"
                     "</RSSNews><RSSNews><Title>Älter &amp; gut</Title><Image>http://x.test/i.png</Image>"
                     "<Description>&lt;p&gt;Hallo\n "
                     "&lt;a&gt;hier&lt;/a&gt;&lt;/p&gt;</Description></RSSNews></RSS>"));
        // The newest items only.
        auto one = Tavlo::Util::XmlElement::Create("RSS");
        // The limit counts from the front of the list. It keeps the newest items because Parse has
        // already put those first.
        NewsFeed::Write(one, *items, 1, {});
        QCOMPARE(one.Children().size(), size_t(1));
    }

    void atomFeed()
    {
        const QByteArray& atom = FeedFixtures::Atom;
        QString error;
        const auto items = NewsFeed::Parse(atom, &error);
        QVERIFY2(items, qPrintable(error));
        QCOMPARE(items->size(), size_t(2));
        QCOMPARE(items->at(0).title, QStringLiteral("Fondue am Freitag"));
        QCOMPARE(items->at(0).link, QStringLiteral("https://x.test/fondue"));
        QCOMPARE(items->at(0).image, QStringLiteral("https://x.test/fondue.jpg"));
        // A description holds HTML in either case: marked-up content keeps its permitted tags,
        // while the plain text below needs its "<" escaped so that it is not taken for a tag
        // later.
        QCOMPARE(items->at(0).description, QStringLiteral("<p>Mit <strong>Bergkäse</strong></p>"));
        QCOMPARE(items->at(1).description, QStringLiteral("a &lt; b")); // plain text stays text
    }

    void notAFeed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("malformed") << QByteArray("<rss><channel><item><title>x</channel></rss>");
        // This one is well formed, so it has to be refused for not being a feed, unlike the row
        // before it, whose title is not closed.
        QTest::newRow("an HTML page") << QByteArray("<html><body>Wartung</body></html>");
        QTest::newRow("empty") << QByteArray();
    }
    void notAFeed()
    {
        QFETCH(QByteArray, body);
        QString error;
        QVERIFY(!NewsFeed::Parse(body, &error));
        QVERIFY(!error.isEmpty());
    }

    void cacheAgeLastGoodAndLogOnce()
    {
        FeedFetcher fetcher;
        int fetches = 0;
        QByteArray answer = "<rss><channel><item><title>A</title></item></channel></rss>";
        // Answers in place of the network. The counter is compared right after Refresh, which
        // relies on the resolver being run within that call. The answer is captured by reference,
        // so assigning to it below changes what the next fetch brings.
        fetcher.SetLocalResolver([&](const QUrl&) {
            ++fetches;
            return std::optional<FeedFetcher::Result>(FeedFetcher::Result{true, answer, {}, {}});
        });
        qint64 now = 1'000'000;
        // The first number is how long good data counts as fresh, the second how long a failed
        // feed rests before it is tried again, both in milliseconds. The clock is the variable
        // above, so the test moves time by adding to it and no real waiting is needed.
        FeedCache<std::vector<NewsFeed::Item>> cache(
            fetcher, QStringLiteral("news feed"),
            [](const FeedFetcher::Result& r, QString* error) { return NewsFeed::Parse(r.body, error); },
            {60'000, 10'000}, [&] { return now; });
        const QUrl url(QStringLiteral("http://feeds.test/a.xml"));
        // This deadline is in real time and independent of the cache's clock. The data is already
        // there, so Get has no need to use it up.
        const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        cache.Refresh(QStringLiteral("a"), url);
        auto current = cache.Get(QStringLiteral("a"), soon);
        QVERIFY(current.data);
        QCOMPARE(current.serial, 1u);
        now += 59'999;
        cache.Refresh(QStringLiteral("a"), url); // still fresh
        QCOMPARE(fetches, 1);

        // Stale, and the feed breaks: the last good items stay, the fault is logged once.
        now += 1;
        // The fetch itself still succeeds; it is the parsing that fails. An unreadable answer
        // therefore has to count as a failure just like a fetch that brought nothing.
        answer = "<rss><channel><item>";
        // Has to be registered before the call that logs. The test fails if the warning does not
        // come, and one registration accounts for one message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^news feed .*a.xml failed")));
        cache.Refresh(QStringLiteral("a"), url);
        QCOMPARE(fetches, 2);
        // Peek takes no deadline and gives what is held. The serial is still 1 because a failed
        // refresh leaves the data as it was, so a reader comparing serials sees nothing new.
        current = cache.Peek(QStringLiteral("a"));
        QCOMPARE(current.serial, 1u);
        QCOMPARE(current.data->front().title, QStringLiteral("A"));
        now += 9'999;
        cache.Refresh(QStringLiteral("a"), url); // resting after the failure
        QCOMPARE(fetches, 2);
        now += 1;
        cache.Refresh(QStringLiteral("a"), url); // fails again: not logged again
        QCOMPARE(fetches, 3);
        now += 10'000;
        answer = "<rss><channel><item><title>B</title></item></channel></rss>";
        cache.Refresh(QStringLiteral("a"), url);
        current = cache.Peek(QStringLiteral("a"));
        // The two failures in between used up no number: the second good answer gets serial 2.
        QCOMPARE(current.serial, 2u);
        QCOMPARE(current.data->front().title, QStringLiteral("B"));
    }

    void slowAndMissingServers()
    {
        FeedFetcher fetcher(300);
        // The servers here are on loopback, which the default policy refuses, so without this line
        // the fetches would fail for the wrong reason.
        fetcher.SetAddressPolicy(&FeedFetcher::AnyAddress);
        FakeHttp slow;
        slow.body = Forecast;
        // Much longer than the fetcher's limit of 300 ms. Ending before 1500 ms, as checked below,
        // thus shows that the limit cut the fetch and not that the answer arrived.
        slow.delayMs = 2000;
        QElapsedTimer timer;
        timer.start();
        // 0 means still running, 1 succeeded, 2 failed. Waiting for a value other than 0 and
        // comparing afterwards makes a wrong outcome show at once instead of as a timeout.
        QAtomicInt done = 0;
        QString error;
        fetcher.Get(slow.Url(), [&](FeedFetcher::Result r) {
            error = r.error;
            done = r.ok ? 1 : 2;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.loadAcquire() != 0, 3000);
        QCOMPARE(done.loadAcquire(), 2);
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));

        // A cache entry with nothing yet waits only until its deadline.
        FeedCache<WeatherFeed::Report> cache(
            fetcher, QStringLiteral("weather"),
            [](const FeedFetcher::Result& r, QString* e) { return WeatherFeed::Parse(r.body, e); }, {});
        timer.restart();
        // The server needs 2000 ms and the fetcher gives up after 300, so nothing can have come by
        // the deadline of 100 ms and Get has to return without data.
        cache.Refresh(QStringLiteral("slow"), slow.Url());
        const auto current = cache.Get(QStringLiteral("slow"),
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        QVERIFY(!current.data);
        QVERIFY(timer.elapsed() < 1000);

        // Nobody listening: fails at once.
        FakeHttp gone;
        // The address is taken before closing, because a closed server reports port 0. Afterwards
        // the port is known but nobody accepts on it.
        const QUrl url = gone.Url();
        gone.close();
        done = 0;
        fetcher.Get(url, [&](FeedFetcher::Result r) { done = r.ok ? 1 : 2; });
        QTRY_COMPARE_WITH_TIMEOUT(done.loadAcquire(), 2, 3000);

        // Only web addresses are fetched.
        done = 0;
        fetcher.Get(QUrl(QStringLiteral("file:///etc/passwd")),
                    [&](FeedFetcher::Result r) { done = r.ok ? 1 : 2; });
        // Compared without waiting: the refusal has to come from within Get itself, before any
        // work is handed on.
        QCOMPARE(done.loadAcquire(), 2);

        // And a prompt one answers.
        slow.delayMs = 0;
        done = 0;
        QByteArray body;
        fetcher.Get(slow.Url(), [&](FeedFetcher::Result r) {
            // The body is stored before the flag is set, since the test reads it as soon as it
            // sees the flag change.
            body = r.body;
            done = r.ok ? 1 : 2;
        });
        QTRY_COMPARE_WITH_TIMEOUT(done.loadAcquire(), 1, 3000);
        QCOMPARE(body, Forecast);
    }

    void publicAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        const std::pair<const char*, bool> rows[] = {
            {"8.8.8.8", true},
            {"0.0.0.0", false},
            {"0.255.255.255", false},
            {"1.0.0.0", true},
            {"10.1.2.3", false},
            {"100.63.255.255", true},
            {"100.64.0.1", false},
            {"127.0.0.1", false},
            {"127.255.255.254", false},
            {"169.254.169.254", false},
            {"172.15.255.255", true},
            {"172.16.0.0", false},
            {"172.31.255.255", false},
            {"172.32.0.0", true},
            {"192.168.0.1", false},
            {"198.18.0.1", false},
            {"223.255.255.255", true},
            {"224.0.0.1", false},
            {"255.255.255.255", false},
            {"::", false},
            {"::1", false},
            {"fe80::1", false},
            {"fec0::1", false},
            {"fc00::1", false},
            {"fd12:3456::1", false},
            {"ff02::1", false},
            {"2001:4860:4860::8888", true},
            {"::ffff:127.0.0.1", false},
            {"::ffff:10.0.0.1", false},
            {"::ffff:8.8.8.8", true},
            {"::127.0.0.1", false},
            {"64:ff9b::7f00:1", false},
            {"64:ff9b::808:808", true},
            {"2002:7f00:1::", false},
            {"2002:c0a8:1::1", false},
            {"2002:808:808::1", true},
        };
        for (const auto& [address, isPublic] : rows)
            QTest::newRow(address) << QString::fromLatin1(address) << isPublic;
    }
    void publicAddresses()
    {
        QFETCH(QString, address);
        const QHostAddress a(address);
        // A mistyped row would give a null address, which might count as not public and let the
        // row pass without testing anything.
        QVERIFY(!a.isNull());
        QTEST(FeedFetcher::IsPublicAddress(a), "isPublic");
    }

    // A feed's address comes from content: the service's own network is not fetched from, neither
    // by address, nor by a name, nor behind a redirect (checked again at every hop).
    void privateAddressesRefused()
    {
        FakeHttp inside;
        inside.body = Forecast;
        // Turns the asynchronous Get into a call that returns its result, running the event loop
        // meanwhile so that the fake servers can answer. The wait of 5 s is longer than the
        // fetchers' limit of 2 s, so a fetch that times out still reports its own error.
        auto get = [](FeedFetcher& fetcher, const QUrl& url) {
            auto result = std::make_shared<std::optional<FeedFetcher::Result>>();
            QAtomicInt done = 0;
            fetcher.Get(url, [result, &done](FeedFetcher::Result r) {
                *result = std::move(r);
                done = 1;
            });
            // On failure the macro leaves with a plain return, which does not fit a function that
            // returns a Result. The inner lambda returns nothing and so gives it a place to stand.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(done.loadAcquire(), 5000); }();
            return result->value_or(FeedFetcher::Result{});
        };
        FeedFetcher fetcher(2000);
        // The same server under a name: the text of the address reveals nothing, so the check has
        // to be made on what the lookup gives.
        QUrl byName = inside.Url();
        byName.setHost(QStringLiteral("localhost"));
        for (const QUrl& url : {inside.Url(), byName}) {
            const FeedFetcher::Result r = get(fetcher, url);
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(u"not a public address"), qPrintable(r.error));
        }
        // Refusing after the fact would not be enough. No request may have reached the server at
        // all.
        QCOMPARE(inside.requests.loadAcquire(), 0);

        FakeHttp hop;
        // The target is the same machine, written as an IPv4 address mapped into IPv6. The policy
        // below accepts IPv4 loopback alone, so it lets the first hop through and refuses this
        // one, which shows that the policy is asked again after a redirect.
        hop.redirectTo = "http://[::ffff:127.0.0.1]:" + QByteArray::number(inside.serverPort()) + "/forecast";
        FeedFetcher firstHopOnly(2000);
        firstHopOnly.SetAddressPolicy([](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol && a.isLoopback();
        });
        FeedFetcher::Result r = get(firstHopOnly, hop.Url());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(u"not a public address"), qPrintable(r.error));
        QCOMPARE(hop.requests.loadAcquire(), 1);
        QCOMPARE(inside.requests.loadAcquire(), 0);

        // Allowed (serve --allow-private-fetch), the redirect is followed.
        FeedFetcher any(2000);
        any.SetAddressPolicy(&FeedFetcher::AnyAddress);
        hop.redirectTo = inside.Url().toEncoded();
        r = get(any, hop.Url());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.body, Forecast);
        QCOMPARE(r.contentType, QByteArray("application/json"));
    }

    // The connection goes to the address looked up; TLS still checks the certificate against the
    // name in the address, and only against it.
    void tlsVerifiesTheName()
    {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem")),
                      key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        // The certificate is its own issuer and names "localhost" as its single alternative name.
        // The key is left unencrypted so that it can be loaded below without a passphrase.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
        // If the program is not installed, waiting fails as well, so the test is skipped rather
        // than failed.
        if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0)
            QSKIP("openssl cannot make a test certificate");
        QFile certFile(cert), keyFile(key);
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        FakeHttps server;
        server.certificate = QSslCertificate(&certFile, QSsl::Pem);
        server.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        QVERIFY(!server.certificate.isNull() && !server.key.isNull());
        // The default configuration belongs to the whole process, and it is how the fetcher comes
        // to trust the certificate, since none is handed to it. The guard puts the old one back
        // even when a check below leaves the method early.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(server.certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });

        FeedFetcher fetcher(3000);
        fetcher.SetAddressPolicy(&FeedFetcher::AnyAddress);
        for (const char* host : {"localhost", "127.0.0.1"}) {
            QAtomicInt done = 0;
            FeedFetcher::Result result;
            fetcher.Get(
                QUrl(QStringLiteral("https://%1:%2/feed").arg(QLatin1String(host)).arg(server.serverPort())),
                [&](FeedFetcher::Result r) {
                    result = std::move(r);
                    done = 1;
                });
            QTRY_VERIFY_WITH_TIMEOUT(done.loadAcquire(), 5000);
            if (std::strcmp(host, "localhost") == 0) {
                QVERIFY2(result.ok, qPrintable(result.error));
                QCOMPARE(result.body, QByteArray("sicher"));
            } else {
                QVERIFY2(!result.ok, "127.0.0.1 is not a name of the certificate");
            }
        }
    }

    // The size cap holds where the bytes arrive, and the time limit covers the whole transfer.
    void endlessAnswersCut()
    {
        // The time limit is generous on purpose: it is the size cap that should end this transfer,
        // and the error text checked below tells the two apart.
        FeedFetcher fetcher(20'000);
        fetcher.SetAddressPolicy(&FeedFetcher::AnyAddress);
        FakeHttp endless;
        endless.endless = true;
        QAtomicInt done = 0;
        QString error;
        fetcher.Get(endless.Url(), [&](FeedFetcher::Result r) {
            error = r.error;
            done = r.ok ? 1 : 2;
        });
        // The fetcher's thread is busy for a while (as while it reads another feed): the bytes
        // must not pile up meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(endless.sent > 1024 * 1024, 10'000);
        FakeHttp other;
        other.body = Forecast;
        QAtomicInt busy = 0;
        // The callback sleeps on the fetcher's thread and so keeps it from reading the endless
        // answer for 1.5 s, while the server goes on offering data as fast as it is taken.
        fetcher.Get(other.Url(), [&](FeedFetcher::Result) {
            busy = 1;
            QThread::msleep(1500);
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.loadAcquire() != 0, 30'000);
        // (The cap may be reached before the other fetch has begun to keep the thread busy.)
        QTRY_VERIFY_WITH_TIMEOUT(busy.loadAcquire(), 10'000);
        QCOMPARE(done.loadAcquire(), 2);
        QVERIFY2(error.contains(u"larger than"), qPrintable(error));
        QTest::qWait(200); // what was on its way when the fetch ended
        // The cap and what the sockets hold between the two ends.
        QVERIFY2(endless.sent < FeedFetcher::MaxBodyBytes + 4 * 1024 * 1024,
                 qPrintable(QString::number(endless.sent)));

        // With a byte every 50 ms, a limit on silence alone would start anew each time and not run
        // out. The limit of 400 ms must therefore count from the start of the fetch, after roughly
        // eight bytes.
        FeedFetcher impatient(400);
        impatient.SetAddressPolicy(&FeedFetcher::AnyAddress);
        FakeHttp trickle;
        trickle.endless = true;
        trickle.trickleMs = 50; // never silent for long
        done = 0;
        QElapsedTimer timer;
        timer.start();
        impatient.Get(trickle.Url(), [&](FeedFetcher::Result r) { done = r.ok ? 1 : 2; });
        QTRY_VERIFY_WITH_TIMEOUT(done.loadAcquire() != 0, 5000);
        QCOMPARE(done.loadAcquire(), 2);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Sets up an application object without a GUI, which the sockets and timers need for their event
// loop. The include below it is required because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(FeedsTest)
#include "tst_feeds.moc"
