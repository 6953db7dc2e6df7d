#pragma once
// Geolocation over Qt Positioning: the platform's default source, or an NMEA log replayed in
// simulation mode (the desktop's stand-in for a moving device).
#include "IGeoLocation.h"

#include <QString>

namespace Tavlo::Core::Platform {

class QtGeoLocation : public IGeoLocation
{
public:
    QtGeoLocation() = default;
    // Every source replays this log from its start.
    explicit QtGeoLocation(QString nmeaFile) : _NmeaFile(std::move(nmeaFile)) {}

    bool IsSupported() const override;
    GeoPositionSource* CreateSource(QObject* parent) override;

private:
    QString _NmeaFile;
};

} // namespace Tavlo::Core::Platform
