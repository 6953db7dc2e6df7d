/*
 * Answers map requests from the client_files table, in two forms: a JSON description of a tile set
 * and a single tile image. Each request runs inside one _Db.Read call and is matched against two
 * path patterns; whatever fits neither, or finds no rows, ends in the same 404. The two halves
 * depend on each other: the address in the description must be one that the tile pattern accepts.
 */
#include "MapFiles.h"

#include "Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

namespace Tavlo::Service {

namespace {
HttpReply NotFound()
{
    return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
}

// The result goes into both the stored path and the tile address, so its spelling must stay equal
// to the styles in the tile pattern, which is case-sensitive. "ROAD" gives "road"; an unknown set
// gives an empty string, which Answer turns into a 404.
QString StyleOfImagerySet(const QString& set)
{
    if (set.compare(u"Road", Qt::CaseInsensitive) == 0) return QStringLiteral("road");
    if (set.compare(u"AerialWithLabels", Qt::CaseInsensitive) == 0) return QStringLiteral("aerialWithLabels");
    return {};
}
} // namespace

HttpReply MapFiles::Handle(const HttpRequest& request, const QString& origin)
{
    return _Db.Read([&] { return Answer(request, origin); });
}

HttpReply MapFiles::Answer(const HttpRequest& request, const QString& origin)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpReply::Text("method not allowed\n", 405);
    // Nine digits at most keep the app id within a 32-bit int, so toInt cannot overflow on what
    // matched.
    static const QRegularExpression metadata(
        QStringLiteral("^/Maps/([0-9]{1,9})/Imagery/Metadata/([A-Za-z]{1,32})$"));
    static const QRegularExpression tile(
        QStringLiteral("^/Maps/([0-9]{1,9})/Tiles/(road|aerialWithLabels)/([0-3]{1,22})\\.png$"));

    if (const auto m = metadata.match(request.path); m.hasMatch()) {
        const QString style = StyleOfImagerySet(m.captured(2));
        if (style.isEmpty()) return NotFound();
        const int appId = m.captured(1).toInt();
        QSqlQuery q(_Db.Connection());
        q.prepare(QStringLiteral("SELECT path FROM client_files WHERE app_id = ? AND path LIKE ?"));
        q.bindValue(0, appId);
        // The last % is the LIKE wildcard; arg replaces only %1, giving maps/road/% for road.
        q.bindValue(1, QStringLiteral("maps/%1/%").arg(style));
        if (!q.exec()) throw std::runtime_error("database error reading map files");
        int zoomMin = 99, zoomMax = 0;
        while (q.next()) {
            // A quadkey has one digit per zoom level, so the name's length is the zoom:
            // maps/road/0231.png gives "0231", zoom 4.
            const int zoom = int(q.value(0).toString().section(u'/', 2).section(u'.', 0, 0).size());
            zoomMin = std::min(zoomMin, zoom);
            zoomMax = std::max(zoomMax, zoom);
        }
        // zoomMax still at its start value means no tile was found, and the 99 in zoomMin must not
        // reach the client.
        if (zoomMax == 0) return NotFound();
        const QJsonObject resource{
            {QStringLiteral("imageUrl"),
             QStringLiteral("%1/Maps/%2/Tiles/%3/{quadkey}.png").arg(origin).arg(appId).arg(style)},
            {QStringLiteral("imageUrlSubdomains"), QJsonArray()},
            {QStringLiteral("imageWidth"), 256},
            {QStringLiteral("imageHeight"), 256},
            {QStringLiteral("zoomMin"), zoomMin},
            {QStringLiteral("zoomMax"), zoomMax},
        };
        const QJsonObject answer{
            {QStringLiteral("statusCode"), 200},
            {QStringLiteral("resourceSets"),
             QJsonArray{QJsonObject{{QStringLiteral("estimatedTotal"), 1},
                                    {QStringLiteral("resources"), QJsonArray{resource}}}}},
        };
        // no-cache makes a client check again before reuse, so a changed zoom range is noticed.
        return {200,
                QByteArrayLiteral("application/json"),
                QJsonDocument(answer).toJson(QJsonDocument::Compact),
                {{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")}}};
    }
    if (const auto m = tile.match(request.path); m.hasMatch()) {
        QSqlQuery q(_Db.Connection());
        q.prepare(QStringLiteral(
            "SELECT content_type, etag, data FROM client_files WHERE app_id = ? AND path = ?"));
        q.bindValue(0, m.captured(1).toInt());
        q.bindValue(1, QStringLiteral("maps/%1/%2.png").arg(m.captured(2), m.captured(3)));
        if (!q.exec()) throw std::runtime_error("database error reading a map tile");
        if (!q.next()) return NotFound();
        const QByteArray etag = '"' + q.value(1).toByteArray() + '"';
        QList<std::pair<QByteArray, QByteArray>> headers{
            {QByteArrayLiteral("ETag"), etag},
            {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=86400")}};
        // A client that already holds this tile gets the headers again but no body. The comparison
        // is of the whole header value, quotes included.
        if (request.Header("if-none-match") == etag) return {304, {}, {}, headers};
        return {200, q.value(0).toByteArray(),
                request.method == "HEAD" ? QByteArray() : q.value(2).toByteArray(), headers};
    }
    return NotFound();
}

} // namespace Tavlo::Service
