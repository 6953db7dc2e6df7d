/*
 * Copies a Qt request into the service's own form and turns a finished reply back into a Qt
 * response, so handlers need not know Qt's HTTP types.
 */
#include "QtHttpAdapter.h"

namespace Tavlo::Service {

HttpRequest FromQt(const QHttpServerRequest& request)
{
    HttpRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = QByteArrayLiteral("GET"); break;
    case QHttpServerRequest::Method::Post: r.method = QByteArrayLiteral("POST"); break;
    case QHttpServerRequest::Method::Head: r.method = QByteArrayLiteral("HEAD"); break;
    case QHttpServerRequest::Method::Put: r.method = QByteArrayLiteral("PUT"); break;
    case QHttpServerRequest::Method::Delete: r.method = QByteArrayLiteral("DELETE"); break;
    // Any other method, such as PATCH, shares one name that equals no real method.
    default: r.method = QByteArrayLiteral("OTHER"); break;
    }
    r.path = request.url().path();
    r.query = request.query();
    // Lower-cased because handlers look headers up by lower-case name, such as "soapaction".
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();
    return r;
}

// Takes the reply by value so that its body can be moved on.
QHttpServerResponse ToQt(HttpReply reply)
{
    QHttpServerResponse response(reply.contentType, std::move(reply.body),
                                 static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (auto& [name, value] : reply.headers)
        response.addHeader(name, value);
    return response;
}

} // namespace Tavlo::Service
