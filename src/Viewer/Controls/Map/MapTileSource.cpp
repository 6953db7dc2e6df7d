/*
 * Turns a map style into a tile address pattern and fills that pattern in for single tiles.
 * SetStyle() forgets the old pattern and runs Resolve(), which takes the configured template if
 * there is one and otherwise requests a JSON description that ParseMetadata() reduces to a
 * pattern, subdomains and a zoom range. An empty _Template means not ready, so TileUrl() gives an
 * empty URL until one of the two ways has filled it. The outcome is reported through ready() or
 * failed().
 */
#include "MapTileSource.h"

#include "BL/AppSettingManager.h"
#include "BL/GPS/MapSettings.h"
#include "Core/Platform/ReplyLimit.h"
#include "Core/Platform/Services.h"
#include "Util/Transport.h"
#include "WebMercator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <algorithm>

namespace Tavlo::Viewer {

namespace {
constexpr int kMetadataTimeoutMs = 15000;
constexpr qint64 kMetadataMaxBytes = 1024 * 1024;

bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}
} // namespace

MapTileSource::MapTileSource(QObject* parent) : QObject(parent)
{
}

MapTileSource::~MapTileSource()
{
    if (_Reply) _Reply->abort();
}

QString MapTileSource::ImagerySet(const QString& style)
{
    // Any style other than aerialWithLabels, even an unknown one, falls back to the road set.
    return style == u"aerialWithLabels" ? QStringLiteral("AerialWithLabels") : QStringLiteral("Road");
}

void MapTileSource::SetStyle(const QString& style)
{
    // A repeated style is ignored while it is resolved or on its way; after a failure neither
    // holds, so the same call tries again.
    if (style == _Style && (IsReady() || _Reply)) return;
    _Style = style;
    _Template.clear();
    if (_Reply) {
        // abort() emits finished, so the handler is cut off first; otherwise the dropped request
        // would be reported as failed() for the new style.
        _Reply->disconnect(this);
        _Reply->abort();
    }
    Resolve();
}

std::optional<MapTileSource::Metadata> MapTileSource::ParseMetadata(const QByteArray& json)
{
    // Malformed JSON gives an empty object here and ends at the empty resourceSets check.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonArray sets = root.value(u"resourceSets").toArray();
    if (sets.isEmpty()) return std::nullopt;
    const QJsonArray resources = sets.first().toObject().value(u"resources").toArray();
    if (resources.isEmpty()) return std::nullopt;
    const QJsonObject r = resources.first().toObject();
    Metadata m;
    m.imageUrl = r.value(u"imageUrl").toString();
    // Without {quadkey} every tile would get the same address.
    if (!m.imageUrl.contains(u"{quadkey}")) return std::nullopt;
    // The address must stay a web address whatever the placeholders become.
    QString probe = m.imageUrl;
    // Braces are not valid in a host name, so a host that starts with {subdomain} can be judged
    // only after sample values are filled in.
    probe.replace(QStringLiteral("{quadkey}"), QStringLiteral("0"))
        .replace(QStringLiteral("{subdomain}"), QStringLiteral("a"))
        .replace(QStringLiteral("{culture}"), QStringLiteral("en-US"));
    if (!IsWebAddress(QUrl(probe))) return std::nullopt;
    for (const QJsonValue& s : r.value(u"imageUrlSubdomains").toArray())
        if (!s.toString().isEmpty()) m.subdomains.append(s.toString());
    m.zoomMin = std::clamp(r.value(u"zoomMin").toInt(1), 1, 22);
    // The lower bound is the minimum just read, so the range cannot be inverted: 5 and 3 become 5
    // to 5, and a maximum of 25 becomes 22.
    m.zoomMax = std::clamp(r.value(u"zoomMax").toInt(19), m.zoomMin, 22);
    return m;
}

void MapTileSource::Resolve()
{
    auto refuse = [this] {
        // Queued, so that failed() arrives after SetStyle() has returned, as it does when a
        // network answer fails.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("imagery refused in the clear")); },
            Qt::QueuedConnection);
    };
    const QString tileTemplate = BL::MapSettings::TileUrlTemplate();
    if (!tileTemplate.isEmpty() && Util::Transport::Refused(QUrl(tileTemplate), "map tile address"))
        return refuse();
    if (!tileTemplate.isEmpty()) {
        _Template = tileTemplate;
        _Subdomains.clear();
        _MinZoom = 1;
        _MaxZoom = 19;
        QMetaObject::invokeMethod(this, &MapTileSource::ready, Qt::QueuedConnection);
        return;
    }
    QUrl url = BL::MapSettings::ImageryMetadataUrl();
    if (!IsWebAddress(url)) {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("no imagery address")); }, Qt::QueuedConnection);
        return;
    }
    if (Util::Transport::Refused(url, "map imagery description")) return refuse();
    url.setPath(url.path() + u'/' + ImagerySet(_Style));
    // Starting from the URL's own query keeps parameters the configured address already has.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("output"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("key"), BL::AppSettingManager::Instance().bingKey());
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(kMetadataTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = Core::Platform::Services::Instance().NetworkAccessManager()->get(request);
    Core::Platform::ReplyLimit::Apply(reply, kMetadataMaxBytes, kMetadataTimeoutMs);
    _Reply = reply;
    reply->setParent(this); // a late answer dies with the source
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _Reply) return;
        // Cleared before any signal, so IsResolving() is already false for the listeners.
        _Reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto metadata = reply->error() == QNetworkReply::NoError && status == 200
                                  ? ParseMetadata(Core::Platform::ReplyLimit::ReadAll(reply))
                                  : std::nullopt;
        if (!metadata) {
            emit failed(QStringLiteral("imagery metadata unavailable"));
            return;
        }
        // This address comes from the answer, not the settings, so it is checked separately before
        // _Template makes the source ready.
        if (Util::Transport::Refused(QUrl(metadata->imageUrl), "map tile address")) {
            emit failed(QStringLiteral("imagery refused in the clear"));
            return;
        }
        _Template = metadata->imageUrl;
        _Subdomains = metadata->subdomains;
        _MinZoom = metadata->zoomMin;
        _MaxZoom = metadata->zoomMax;
        emit ready();
    });
}

QUrl MapTileSource::TileUrl(int x, int y, int zoom) const
{
    if (_Template.isEmpty()) return {};
    QString s = _Template;
    s.replace(QStringLiteral("{z}"), QString::number(zoom))
        .replace(QStringLiteral("{x}"), QString::number(x))
        .replace(QStringLiteral("{y}"), QString::number(y))
        .replace(QStringLiteral("{style}"), _Style)
        .replace(QStringLiteral("{quadkey}"), WebMercator::QuadKey(x, y, zoom))
        .replace(QStringLiteral("{culture}"), QLocale().bcp47Name());
    // Neighbouring tiles are spread over the subdomains, while one tile keeps the same address and
    // can be found in the cache again. With four subdomains, x = 5, y = 6 takes index 3 and x = 6,
    // y = 6 takes index 0. The sum must not be negative; VisibleTiles() wraps x and limits y
    // accordingly.
    if (!_Subdomains.isEmpty())
        s.replace(QStringLiteral("{subdomain}"), _Subdomains.at((x + y) % _Subdomains.size()));
    return QUrl(s);
}

} // namespace Tavlo::Viewer
