// SocialPoster: a post's outcome from the network's answer (2xx and, where asked, an answer that
// names the post), redirects never followed, and the form sent as the flow signed it.
#include "BL/SocialPoster.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using Tavlo::BL::SocialPoster;

namespace {
// Answers every request on 127.0.0.1 with one fixed reply and keeps what it was sent.
class OneAnswerServer : public QTcpServer
{
public:
    // Listens on a port the system picks, so a test can only learn the address from Url() once the
    // server exists.
    explicit OneAnswerServer(QByteArray reply) : _Reply(std::move(reply))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // One request may arrive in several pieces, so each readyRead adds to _Received
                // and the reply waits until the headers and the announced body are both in. For
                // "a=1%2B2" that means 7 bytes past the blank line.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _Received += socket->readAll();
                    const qsizetype end = _Received.indexOf("\r\n\r\n");
                    if (end < 0 || _Answered) return;
                    qsizetype length = 0;
                    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes before
                    // the number is read. The 15 is the length of "content-length:".
                    for (const QByteArray& line : _Received.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toInt();
                    if (_Received.size() < end + 4 + length) return;
                    _Answered = true;
                    socket->write(_Reply);
                    // The socket closes only after the pending reply has been written out.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl Url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    // Collects the bytes of all connections, so a second request, such as a followed redirect,
    // would show up here even though it gets no answer.
    QByteArray _Received;

private:
    QByteArray _Reply;
    bool _Answered = false;
};

// Each header line in extra must bring its own "\r\n", because the blank line that ends the
// headers follows directly.
QByteArray Reply(int status, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}
} // namespace

class TestSocialPoster : public QObject
{
    Q_OBJECT
private slots:
    // The status reported is the network's even when the post counts as failed: 200 with "{}"
    // gives false and 200. In the last row the body names a post, yet 403 still decides against
    // it.
    void outcome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("needsId");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<int>("status");
        QTest::newRow("2xx with the post's id") << Reply(200, R"({"id":"1_2"})") << true << true << 200;
        QTest::newRow("2xx without an id") << Reply(200, "{}") << true << false << 200;
        QTest::newRow("201, any answer") << Reply(201, "") << false << true << 201;
        QTest::newRow("299, the last success") << Reply(299, "") << false << true << 299;
        QTest::newRow("300, past it") << Reply(300, "") << false << false << 300;
        QTest::newRow("redirect, not followed")
            << Reply(302, "", "Location: /elsewhere\r\n") << false << false << 302;
        QTest::newRow("refused") << Reply(403, R"({"id":"1_2"})") << true << false << 403;
    }
    void outcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, needsId);
        QFETCH(bool, posted);
        QFETCH(int, status);
        OneAnswerServer server(reply);
        SocialPoster poster;
        QByteArray signedBody;
        std::optional<std::pair<bool, int>> outcome;
        int outcomes = 0;
        // Stays empty when no id is asked for; then the status alone decides, as with 201 and an
        // empty body.
        SocialPoster::Accepts accepts;
        if (needsId) accepts = [](const QByteArray& answer) { return answer.contains("\"id\""); };
        // The body is already percent-encoded. Encoding it again would send "%252B", decoding it
        // would send "+", and either would no longer be what was signed.
        poster.PostForm(
            server.Url(QStringLiteral("/feed")), "a=1%2B2",
            [&](QNetworkRequest& request, const QByteArray& body) {
                signedBody = body;
                request.setRawHeader("Authorization", "Signed");
            },
            accepts,
            [&](bool p, int s) {
                outcome = {p, s};
                // A second call would just overwrite outcome, so calls are counted separately.
                ++outcomes;
            });
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->first, posted);
        QCOMPARE(outcome->second, status);
        QCOMPARE(signedBody, QByteArray("a=1%2B2"));
        QVERIFY(server._Received.startsWith("POST /feed "));
        QVERIFY(server._Received.contains("Authorization: Signed"));
        QVERIFY(server._Received.contains("Content-Type: application/x-www-form-urlencoded"));
        QVERIFY(server._Received.endsWith("a=1%2B2"));
        // Keeps the event loop running a little longer, so that a late second outcome or a request
        // for the redirect's target has time to appear before the last two checks.
        QTest::qWait(50);
        QCOMPARE(outcomes, 1);
        QVERIFY(!server._Received.contains("/elsewhere"));
    }
};

// The sockets need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestSocialPoster)
#include "tst_socialposter.moc"
