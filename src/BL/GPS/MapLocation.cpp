/*
 * Builds geocoder requests and turns their JSON answers into places. ShowLocation and FindLocation
 * both go through Ask, which sends one GET and hands the body to ParseAnswer when it finishes. A
 * missing value means failure and an empty list means nothing was found: FindLocation gives each
 * its own text, while ShowLocation stays silent on both.
 */
#include "MapLocation.h"

#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "Core/Platform/Services.h"
#include "MapSettings.h"
#include "Util/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <cmath>

namespace Tavlo::BL {

namespace {
constexpr int kGeocoderTimeoutMs = 15000;
}

MapLocation::MapLocation(QObject* parent) : QObject(parent)
{
}

QString MapLocation::PositionQuery(double latitude, double longitude)
{
    return Util::NumberText::Format(latitude) + u',' + Util::NumberText::Format(longitude);
}

std::optional<QList<MapLocation::Result>> MapLocation::ParseAnswer(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that isn't JSON gives a null document, so it ends here too. An empty resourceSets array
    // is still a valid answer and yields an empty list.
    if (!doc.isObject() || !doc.object().value(u"resourceSets").isArray()) return std::nullopt;
    QList<Result> results;
    const QJsonArray sets = doc.object().value(u"resourceSets").toArray();
    if (sets.isEmpty()) return results;
    for (const QJsonValue& v : sets.first().toObject().value(u"resources").toArray()) {
        const QJsonObject r = v.toObject();
        const QJsonArray c = r.value(u"point").toObject().value(u"coordinates").toArray();
        // An unusable entry is skipped rather than failing the whole answer, so the next good one
        // becomes the first result. Coordinates come latitude first.
        if (c.size() < 2 || !c.at(0).isDouble() || !c.at(1).isDouble()) continue;
        Result result{c.at(0).toDouble(), c.at(1).toDouble(), r.value(u"name").toString(), std::nullopt};
        if (std::abs(result.latitude) > 90 || std::abs(result.longitude) > 180) continue;
        const QJsonArray b = r.value(u"bbox").toArray(); // south, west, north, east
        if (b.size() == 4) {
            const double s = b.at(0).toDouble(), w = b.at(1).toDouble(), n = b.at(2).toDouble(),
                         e = b.at(3).toDouble();
            // For example, [47, 8, 48, 10] becomes x 8, y 47, width 2, height 1. A box whose east
            // is not above its west leaves bestView unset, but the place is kept.
            if (n > s && e > w) result.bestView = QRectF(w, s, e - w, n - s);
        }
        results.append(result);
    }
    return results;
}

bool MapLocation::Ask(const QString& query, std::function<void(const std::optional<QList<Result>>&)> onAnswer)
{
    QUrl url = MapSettings::GeocoderUrl();
    // On false nothing was sent and onAnswer is never called, so the caller must report that case
    // itself.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) return false;
    // Starting from the address's own query keeps the items configured there.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("query"), query);
    q.addQueryItem(QStringLiteral("key"), AppSettingManager::Instance().bingKey());
    url.setQuery(q);
    QNetworkRequest request(url);
    // A timeout aborts the transfer, which still emits finished, so it arrives below as an error.
    request.setTransferTimeout(kGeocoderTimeoutMs);
    QNetworkReply* reply = Core::Platform::Services::Instance().NetworkAccessManager()->get(request);
    reply->setParent(this); // goes with the map that asked
    connect(reply, &QNetworkReply::finished, this, [reply, onAnswer = std::move(onAnswer)] {
        // Deletion is deferred because this runs inside the reply's own signal and the body is
        // still read below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) return onAnswer(std::nullopt);
        onAnswer(ParseAnswer(reply->readAll()));
    });
    return true;
}

void MapLocation::ShowLocation(double latitude, double longitude, std::function<void(const Result&)> onResult)
{
    Ask(PositionQuery(latitude, longitude), [onResult = std::move(onResult)](const auto& results) {
        if (results && !results->isEmpty()) onResult(results->first());
    });
}

void MapLocation::FindLocation(const QString& address, std::function<void(double, double)> onResult,
                               std::function<void(const QString&)> onFault)
{
    auto fault = [onFault](const QString& key) {
        if (onFault) onFault(AppStringTableManager::Instance().ReadString(key));
    };
    const bool asked = Ask(address, [onResult, fault](const std::optional<QList<Result>>& results) {
        if (!results) return fault(LABEL_PROBLEM);
        if (results->isEmpty()) return fault(LABEL_ADDRESS_NOT_FOUND);
        if (onResult) onResult(results->first().latitude, results->first().longitude);
    });
    // Queued so that the fault arrives after FindLocation has returned, as a network answer would,
    // and is dropped if this object is destroyed first.
    if (!asked) QMetaObject::invokeMethod(this, [fault] { fault(LABEL_PROBLEM); }, Qt::QueuedConnection);
}

} // namespace Tavlo::BL
