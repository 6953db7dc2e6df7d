#pragma once
// The one registry of platform services. Each starts as its Qt implementation; tests install fakes
// (Fakes.h) with the setters and go back with Reset().
#include "IAppExit.h"
#include "IBitmapLoader.h"
#include "IClock.h"
#include "IDeviceInfo.h"
#include "IGeoLocation.h"
#include "ILocalStore.h"
#include "INativeWebView.h"
#include "ISoundPlayer.h"
#include "IUniqueId.h"
#include "IUrlOpener.h"

#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace Tavlo::Core::Platform {

class Services
{
public:
    static Services& Instance();

    // The accessors dereference without a check, so a null pointer must not be installed. A
    // reference kept across a setter or Reset() dangles if the registry held the last share of the
    // old object.
    ILocalStore& LocalStore() const { return *_LocalStore; }
    IUniqueId& UniqueId() const { return *_UniqueId; }
    IDeviceInfo& DeviceInfo() const { return *_DeviceInfo; }
    IUrlOpener& UrlOpener() const { return *_UrlOpener; }
    IAppExit& AppExit() const { return *_AppExit; }
    ISoundPlayer& SoundPlayer() const { return *_SoundPlayer; }
    IClock& Clock() const { return *_Clock; }
    IBitmapLoader& BitmapLoader() const { return *_BitmapLoader; }
    IWebViewFactory& WebViews() const { return *_WebViews; }
    IGeoLocation& GeoLocation() const { return *_GeoLocation; }
    // The app's one network access manager (with a disk cache), created on first use.
    QNetworkAccessManager* NetworkAccessManager();

    void SetLocalStore(std::shared_ptr<ILocalStore> s) { _LocalStore = std::move(s); }
    void SetUniqueId(std::shared_ptr<IUniqueId> s) { _UniqueId = std::move(s); }
    void SetDeviceInfo(std::shared_ptr<IDeviceInfo> s) { _DeviceInfo = std::move(s); }
    void SetUrlOpener(std::shared_ptr<IUrlOpener> s) { _UrlOpener = std::move(s); }
    void SetAppExit(std::shared_ptr<IAppExit> s) { _AppExit = std::move(s); }
    void SetSoundPlayer(std::shared_ptr<ISoundPlayer> s) { _SoundPlayer = std::move(s); }
    void SetClock(std::shared_ptr<IClock> s) { _Clock = std::move(s); }
    void SetBitmapLoader(std::shared_ptr<IBitmapLoader> s) { _BitmapLoader = std::move(s); }
    void SetWebViews(std::shared_ptr<IWebViewFactory> s) { _WebViews = std::move(s); }
    void SetGeoLocation(std::shared_ptr<IGeoLocation> s) { _GeoLocation = std::move(s); }
    void SetNetworkAccessManager(QNetworkAccessManager* manager);
    // The client whose answers the disk cache keeps apart (its app id), also once it is in use.
    void SetNetworkCacheScope(const QString& scope);
    // While the app shows its offline copy, the service's pictures come from the disk cache alone.
    bool NetworkOffline() const { return _NetworkOffline; }
    void SetNetworkOffline(bool offline) { _NetworkOffline = offline; }

    // Back to the Qt implementations.
    void Reset();

private:
    Services();
    std::shared_ptr<ILocalStore> _LocalStore;
    std::shared_ptr<IUniqueId> _UniqueId;
    std::shared_ptr<IDeviceInfo> _DeviceInfo;
    std::shared_ptr<IUrlOpener> _UrlOpener;
    std::shared_ptr<IAppExit> _AppExit;
    std::shared_ptr<ISoundPlayer> _SoundPlayer;
    std::shared_ptr<IClock> _Clock;
    std::shared_ptr<IBitmapLoader> _BitmapLoader;
    std::shared_ptr<IWebViewFactory> _WebViews;
    std::shared_ptr<IGeoLocation> _GeoLocation;
    QNetworkAccessManager* _Network = nullptr;
    QString _CacheScope;
    bool _NetworkOffline = false;
};

} // namespace Tavlo::Core::Platform
