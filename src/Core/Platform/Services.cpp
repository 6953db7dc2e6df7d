/*
 * Holds the process-wide set of platform services and the network manager they share. The first
 * call of Instance builds it and fills it with the Qt implementations; a later Reset replaces
 * those but leaves the network manager and the cache scope as they are. The manager is made on
 * first use, with a disk cache where the system names a cache folder.
 */
#include "Services.h"

#include "NetworkDiskCache.h"
#include "QtGeoLocation.h"
#include "QtNativeWebView.h"
#include "QtServices.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace Tavlo::Core::Platform {

Services& Services::Instance()
{
    static Services* services = new Services; // lives for the whole run
    return *services;
}

Services::Services()
{
    Reset();
}

void Services::Reset()
{
    _LocalStore = std::make_shared<QtLocalStore>();
    _UniqueId = std::make_shared<QtUniqueId>();
    _DeviceInfo = std::make_shared<QtDeviceInfo>();
    _UrlOpener = std::make_shared<QtUrlOpener>();
    _AppExit = std::make_shared<QtAppExit>();
    _SoundPlayer = std::make_shared<QtSoundPlayer>();
    _Clock = std::make_shared<QtClock>();
    _BitmapLoader = std::make_shared<QtBitmapLoader>();
    _WebViews = std::make_shared<QtWebViewFactory>();
    _GeoLocation = std::make_shared<QtGeoLocation>();
}

QNetworkAccessManager* Services::NetworkAccessManager()
{
    if (!_Network) {
        _Network = new QNetworkAccessManager(QCoreApplication::instance());
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!dir.isEmpty()) {
            auto* cache = new NetworkDiskCache(dir + QStringLiteral("/network"), _Network);
            // A scope set before the manager existed reaches the cache here.
            cache->SetScope(_CacheScope);
            _Network->setCache(cache);
        }
    }
    return _Network;
}

void Services::SetNetworkCacheScope(const QString& scope)
{
    _CacheScope = scope;
    // A manager with no cache, or with one of another kind, is passed over.
    if (_Network)
        if (auto* cache = qobject_cast<NetworkDiskCache*>(_Network->cache())) cache->SetScope(scope);
}

void Services::SetNetworkAccessManager(QNetworkAccessManager* manager)
{
    // The given manager gets no disk cache or scope here.
    _Network = manager;
}

} // namespace Tavlo::Core::Platform
