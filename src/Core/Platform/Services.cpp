/*
 * Fills the registry with the Qt services and creates the shared network access manager when it is
 * first asked for. Reset replaces the service objects but leaves the network manager as it is.
 */
#include "Services.h"

#include "QtNativeWebView.h"
#include "QtGeoLocation.h"
#include "QtServices.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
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
        // Created late because the application object, its parent, must exist by then and deletes
        // it at the end.
        _Network = new QNetworkAccessManager(QCoreApplication::instance());
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // Without a writable cache folder the manager works uncached.
        if (!dir.isEmpty()) {
            auto* cache = new QNetworkDiskCache(_Network);
            cache->setCacheDirectory(dir + QStringLiteral("/network"));
            cache->setMaximumCacheSize(50 * 1024 * 1024);
            _Network->setCache(cache);
        }
    }
    return _Network;
}

void Services::SetNetworkAccessManager(QNetworkAccessManager* manager)
{
    // The previous manager is not deleted here; its owner remains responsible for it.
    _Network = manager;
}

} // namespace Tavlo::Core::Platform
