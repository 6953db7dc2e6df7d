#pragma once
// ContentShaper: the per-device parts of a content answer. Geo list buttons get their distance from
// the device and are listed nearest first when the request carries a position (else they keep the
// content's own distance and order), coupon list buttons whether this device has used the coupon.
#include "ClientSnapshot.h"

#include <QSet>
#include <optional>

namespace Tavlo::Service::ContentShaper {

// Great-circle distance in kilometres (haversine, mean earth radius).
double DistanceKm(GeoPoint a, GeoPoint b);

// Reads the first "GPS" parameter (attributes lat, long); none when missing or not a position.
std::optional<GeoPoint> DevicePosition(const std::vector<Util::XmlElement>& parameters);

// Sets or strips "distance" on every "GeoListButton" (and sorts them) when device is given, and
// "used" on every "CouponListButton" of content (changed in place: pass a copy).
void Shape(Util::XmlElement content, const ClientSnapshot& client, int languageId,
           const std::optional<GeoPoint>& device, const QSet<qint64>& usedCoupons);

} // namespace Tavlo::Service::ContentShaper
