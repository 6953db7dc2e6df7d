/*
 * Runs one position source at a time and hands its fixes to the caller's callback. StartTracking()
 * replaces a running source. A missing, muted or failing source ends in Fail(), which drops both
 * callbacks and reports a string table text.
 */
#include "GPSTracker.h"

#include "BL/AppStringTableManager.h"
#include "Core/Platform/Services.h"

namespace Tavlo::BL {

GPSTracker::GPSTracker(QObject* parent) : QObject(parent)
{
}

GPSTracker::~GPSTracker()
{
    StopTracking();
}

void GPSTracker::StartTracking(std::function<void(const Util::GEOLocationData&)> callback,
                               std::function<void(const QString&)> errorCallback, int interval)
{
    StopTracking();
    _Callback = std::move(callback);
    _ErrorCallback = std::move(errorCallback);
    auto& geo = Core::Platform::Services::Instance().GeoLocation();
    Core::Platform::GeoPositionSource* source = geo.IsSupported() ? geo.CreateSource(this) : nullptr;
    if (!source) return Fail(LABEL_NOT_SUPPORTED);
    if (source->IsMuted()) {
        // Blocked access: the caller goes on without a position; listening on would only bring a
        // late fix to a caller that has already moved on.
        delete source;
        return Fail(LABEL_TURN_ON);
    }
    _GeoLocation = source;
    connect(source, &Core::Platform::GeoPositionSource::positionUpdated, this,
            [this](const Util::GEOLocationData& fix) {
                if (_Callback) _Callback(fix); // the callback may stop the tracker
            });
    connect(source, &Core::Platform::GeoPositionSource::failed, this, [this](bool accessDenied) {
        // Stops before reporting: the error callback may start tracking again, and a later stop
        // would end that new run.
        StopTracking();
        Fail(accessDenied ? LABEL_TURN_ON : LABEL_NOT_SUPPORTED);
    });
    source->SetUpdateInterval(interval);
    source->StartUpdates();
}

bool GPSTracker::StopTracking()
{
    if (!_GeoLocation) return false;
    Core::Platform::GeoPositionSource* source = _GeoLocation;
    _GeoLocation = nullptr;
    source->StopUpdates();
    source->disconnect(this);
    // StopTracking() can run inside a signal of this very source, so deletion waits for the event
    // loop instead of destroying the sender mid-call.
    source->deleteLater();
    return true;
}

void GPSTracker::Fail(const QString& labelKey)
{
    // Moved out and cleared before the call, so callbacks stored by a restart from within it are
    // kept.
    auto errorCallback = std::move(_ErrorCallback);
    _ErrorCallback = {};
    _Callback = {};
    if (errorCallback) errorCallback(AppStringTableManager::Instance().ReadString(labelKey));
}

} // namespace Tavlo::BL
