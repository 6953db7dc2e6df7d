#include "NetworkDiskCache.h"

#include "Services.h"

#include <QDateTime>

#include <algorithm>

namespace Tavlo::Core::Platform {

NetworkDiskCache::NetworkDiskCache(const QString& base, QObject* parent)
    : QNetworkDiskCache(parent), _Base(base)
{
    setMaximumCacheSize(DefaultSize);
    SetScope({});
}

void NetworkDiskCache::SetScope(const QString& scope)
{
    // Only digits and letters name a folder; anything else falls back to the shared one.
    bool plain = !scope.isEmpty();
    for (QChar c : scope)
        plain = plain && (c.isLetterOrNumber() && c.unicode() < 128);
    _Scope = plain ? scope : QString();
    setCacheDirectory(_Scope.isEmpty() ? _Base : _Base + QStringLiteral("/app-") + _Scope);
}

bool NetworkDiskCache::Revalidated(const QUrl& url)
{
    return url.path().endsWith(QLatin1String("/Image.ashx"), Qt::CaseInsensitive);
}

QNetworkCacheMetaData NetworkDiskCache::metaData(const QUrl& url)
{
    QNetworkCacheMetaData meta = QNetworkDiskCache::metaData(url);
    if (!meta.isValid() || !Revalidated(url)) return meta;
    QNetworkCacheMetaData::RawHeaderList headers = meta.rawHeaders();
    bool validators = false;
    for (const auto& [name, value] : headers)
        validators = validators || name.compare("ETag", Qt::CaseInsensitive) == 0 ||
                     name.compare("Last-Modified", Qt::CaseInsensitive) == 0;
    // Without a validator a kept answer could only be fetched whole again; it keeps its own headers.
    if (!validators) return meta;
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const QNetworkCacheMetaData::RawHeader& h) {
                                     return h.first.compare("Cache-Control", Qt::CaseInsensitive) == 0 ||
                                            h.first.compare("Expires", Qt::CaseInsensitive) == 0;
                                 }),
                  headers.end());
    meta.setRawHeaders(headers);
    if (Services::Instance().NetworkOffline()) {
        // Shown offline, the kept answer is used as it is.
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        return meta;
    }
    // "no-cache" would also stop the answer from being kept; an answer stale at once is asked for again.
    headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=0, must-revalidate")});
    meta.setRawHeaders(headers);
    meta.setExpirationDate(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    return meta;
}

} // namespace Tavlo::Core::Platform
