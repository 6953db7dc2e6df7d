#pragma once
// The device's geolocation: whether it has any, and sources of position fixes.
#include "Util/GEOLocationData.h"

#include <QObject>

namespace Tavlo::Core::Platform {

// One source of fixes. Fixes arrive from the event loop between StartUpdates and StopUpdates.
class GeoPositionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The user has blocked location access for the app.
    virtual bool IsMuted() const = 0;
    virtual void SetUpdateInterval(int ms) = 0;
    virtual void StartUpdates() = 0;
    virtual void StopUpdates() = 0;

signals:
    void positionUpdated(const Tavlo::Util::GEOLocationData& position);
    // The source can deliver no more fixes (access withdrawn, the source closed).
    void failed(bool accessDenied);
};

class IGeoLocation
{
public:
    virtual ~IGeoLocation() = default;
    virtual bool IsSupported() const = 0;
    // nullptr when the device has no geolocation. The caller owns the source.
    virtual GeoPositionSource* CreateSource(QObject* parent) = 0;
};

} // namespace Tavlo::Core::Platform
