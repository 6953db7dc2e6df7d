/*
 * Projects latitudes and longitudes onto a unit square and back, and numbers its tiles. ToMeters
 * and TileAt both start from ToWorld, one scaling its y to metres, the other cutting the square
 * into 2^zoom columns and rows, which QuadKey interleaves.
 */
#include "WebMercator.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tavlo::Viewer::WebMercator {

double WrapLongitude(double longitude)
{
    // floor counts the whole turns to take off: 190 gives floor(370 / 360) = 1 and so -170; 180
    // becomes -180.
    return longitude - 360 * std::floor((longitude + 180) / 360);
}

QPointF ToWorld(double latitude, double longitude)
{
    // Held to the edge first, as the logarithm below runs away towards the poles.
    const double lat = std::clamp(latitude, -MaxLatitude, MaxLatitude) * std::numbers::pi / 180;
    const double x = (WrapLongitude(longitude) + 180) / 360;
    const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + lat / 2)) / (2 * std::numbers::pi);
    return {x, y};
}

QPointF FromWorld(const QPointF& world)
{
    const double longitude = world.x() * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * world.y());
    const double latitude = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {longitude, latitude};
}

QPointF ToMeters(double latitude, double longitude)
{
    // Not wrapped: the east edge (180°) is +half, as projected coordinates write it.
    const QPointF w = ToWorld(latitude, longitude);
    const double half = std::numbers::pi * EarthRadius;
    return {longitude / 180 * half, (0.5 - w.y()) * 2 * half};
}

QPoint TileAt(double latitude, double longitude, int zoom)
{
    const QPointF w = ToWorld(latitude, longitude);
    const int n = 1 << zoom;
    // At the south edge y is about 1, which can floor to n, one past the last row.
    return {std::clamp(int(std::floor(w.x() * n)), 0, n - 1),
            std::clamp(int(std::floor(w.y() * n)), 0, n - 1)};
}

QString QuadKey(int x, int y, int zoom)
{
    QString key;
    key.reserve(zoom);
    for (int level = zoom; level > 0; --level) {
        // Top bit first: x = 1, y = 2 at zoom 2 gives 2 for mask 2, then 1 for mask 1, so "21".
        const int mask = 1 << (level - 1);
        key.append(QChar(u'0' + ((x & mask) ? 1 : 0) + ((y & mask) ? 2 : 0)));
    }
    return key;
}

} // namespace Tavlo::Viewer::WebMercator
