#pragma once
// HttpTestServer: a GET-only HTTP server on 127.0.0.1 (ephemeral port) for tests. Each path has an
// answer (status, type, body, delay); unknown paths get 404. Every request is recorded.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace Tavlo::TestSupport {

class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        int delayMs = 0;
    };

    explicit HttpTestServer(QObject* parent = nullptr);
    ~HttpTestServer() override;

    quint16 Port() const;
    QUrl Url(const QString& path) const;

    void Route(const QString& path, Answer answer) { _Routes.insert(path, std::move(answer)); }
    // What paths without a route get (404 unless set).
    void SetFallback(Answer answer) { _Fallback = std::move(answer); }
    void Clear()
    {
        _Routes.clear();
        _Requests.clear();
    }
    // Request targets received (path and query), in order of arrival.
    const QList<QUrl>& Requests() const { return _Requests; }
    QList<QUrl> RequestsUnder(const QString& pathPrefix) const;

signals:
    void requestReceived(const QUrl& target);

private:
    void OnReadyRead(QTcpSocket* socket);

    QTcpServer* _Server;
    QHash<QString, Answer> _Routes;
    QList<QUrl> _Requests;
    QHash<QTcpSocket*, QByteArray> _Buffers;
    Answer _Fallback{404, "text/plain", "not found", 0};
};

} // namespace Tavlo::TestSupport
