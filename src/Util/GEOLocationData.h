#pragma once
// GEOLocationData: one position fix as the geolocation source reports it.
#include <QMetaType>
#include <QObject>
#include <limits>

namespace Tavlo::Util {

class GEOLocationData
{
    Q_GADGET
    Q_PROPERTY(double latitude MEMBER latitude)
    Q_PROPERTY(double longitude MEMBER longitude)
    Q_PROPERTY(double altitude MEMBER altitude)
    Q_PROPERTY(double speed MEMBER speed)
    Q_PROPERTY(double heading MEMBER heading)
public:
    GEOLocationData() = default;
    GEOLocationData(double latitude, double longitude) : latitude(latitude), longitude(longitude) {}

    static constexpr double NotReported = std::numeric_limits<double>::quiet_NaN();

    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    // NaN where the source reported nothing; metres, metres per second, degrees from north.
    double altitude = NotReported;
    double speed = NotReported;
    double heading = NotReported;
};

} // namespace Tavlo::Util

Q_DECLARE_METATYPE(Tavlo::Util::GEOLocationData)
