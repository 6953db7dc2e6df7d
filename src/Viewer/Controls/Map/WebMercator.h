#pragma once
// Spherical Web Mercator: the map's projection, its tile grid and quadkeys.
#include <QPointF>
#include <QString>

namespace Tavlo::Viewer::WebMercator {

constexpr int TileSize = 256;
constexpr double MaxLatitude = 85.05112878;
constexpr double EarthRadius = 6378137.0;

// A longitude in [-180, 180): one beyond it is the same meridian counted round the earth again.
double WrapLongitude(double longitude);
// Position in the unit world square: x from 0 (180° W) to 1, y from 0 (north edge) to 1. Longitudes
// wrap; latitudes are held to the projection's edge.
QPointF ToWorld(double latitude, double longitude);
// x = longitude, y = latitude.
QPointF FromWorld(const QPointF& world);
// Projected metres (x east, y north) of the standard spherical Web Mercator.
QPointF ToMeters(double latitude, double longitude);
// The tile holding a point at a zoom level.
QPoint TileAt(double latitude, double longitude, int zoom);
// Quadkey of a tile: one digit per level, empty at zoom 0.
QString QuadKey(int x, int y, int zoom);

} // namespace Tavlo::Viewer::WebMercator
