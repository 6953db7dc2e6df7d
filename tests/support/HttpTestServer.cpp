/*
 * Collects the bytes of each loopback connection until a request head is complete, records its
 * target and sends the matching answer after its delay. Buffers are kept per socket, so
 * half-received requests do not mix, and are removed on disconnect. The answer is looked up when
 * the request arrives, so routes have to be set before that.
 */
#include "HttpTestServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace Tavlo::TestSupport {

HttpTestServer::HttpTestServer(QObject* parent) : QObject(parent), _Server(new QTcpServer(this))
{
    _Server->listen(QHostAddress::LocalHost, 0);
    connect(_Server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _Server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                _Buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::Port() const
{
    return _Server->serverPort();
}

QUrl HttpTestServer::Url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
}

QList<QUrl> HttpTestServer::RequestsUnder(const QString& pathPrefix) const
{
    QList<QUrl> out;
    for (const QUrl& u : _Requests)
        if (u.path().startsWith(pathPrefix)) out.append(u);
    return out;
}

void HttpTestServer::OnReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = _Buffers[socket];
    buffer += socket->readAll();
    // Requests are GETs without bodies: each ends at a blank line.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        // "GET /a?x=1 HTTP/1.1" gives /a?x=1 as the target; the route is then found by /a alone,
        // so the query plays no part.
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        const QUrl target(QString::fromLatin1(first.value(1)));
        _Requests.append(target);
        emit requestReceived(target);
        const Answer answer = _Routes.value(target.path(), _Fallback);
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: " +
                                 answer.contentType + "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                                 "\r\nCache-Control: no-store\r\n\r\n" + answer.body;
        // The socket may be deleted during the delay; the guarded pointer is then null and the
        // reply is dropped.
        QPointer<QTcpSocket> s(socket);
        QTimer::singleShot(answer.delayMs, this, [s, reply] {
            if (s && s->state() == QAbstractSocket::ConnectedState) s->write(reply);
        });
    }
}

} // namespace Tavlo::TestSupport
