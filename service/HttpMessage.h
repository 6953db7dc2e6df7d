#pragma once
// HttpRequest and HttpReply: what a route of the service reads and answers, free of the HTTP server
// library, so handlers are tested without a socket and the server underneath can change.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <utility>

namespace Tavlo::Service {

struct HttpRequest
{
    QByteArray method; // "GET", "POST", "HEAD", ...
    QString path;      // decoded, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress peer;   // the address the connection came from
    bool secure = false; // read over TLS

    QByteArray Header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers; // besides Content-Type and Content-Length
    // Only body[bodyFrom, bodyFrom + bodyLength) is sent (a range of a shared file, not copied);
    // a negative length: to the end.
    qsizetype bodyFrom = 0;
    qsizetype bodyLength = -1;
    // The same reply goes out again and again (a kept answer, whose body shares the kept bytes):
    // the server may send what it made of it last time instead of making it anew.
    bool sentAgain = false;

    static HttpReply Text(QByteArray text, int status = 200)
    {
        return {status, QByteArrayLiteral("text/plain; charset=utf-8"), std::move(text), {}};
    }
};

} // namespace Tavlo::Service
