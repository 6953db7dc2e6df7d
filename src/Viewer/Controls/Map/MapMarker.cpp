/*
 * Keeps marker pictures aligned with geographic positions on a map. A new position, an added
 * marker or a changed map view leads to Layout, which converts coordinates to item positions.
 */
#include "MapMarker.h"

#include <QPainter>

namespace Tavlo::Viewer {

MapMarker::MapMarker(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setVisible(false);
    setAntialiasing(true);
}

void MapMarker::SetSymbol(const QImage& image, double width, double height, double verticalOffset)
{
    _Image = image;
    _VerticalOffset = verticalOffset;
    // Layout centres by this size but is not run from here, so set the symbol before the position.
    setSize(QSizeF(width, height));
    update();
}

void MapMarker::SetPosition(double latitude, double longitude)
{
    _Latitude = latitude;
    _Longitude = longitude;
    // Must be set before the Layout call below, which skips markers without a position.
    _HasPosition = true;
    setVisible(true);
    if (auto* layer = qobject_cast<MapMarkerLayer*>(parentItem())) layer->Layout();
    emit positionChanged();
}

void MapMarker::SetTooltip(const QString& text)
{
    if (text == _Tooltip) return;
    _Tooltip = text;
    emit tooltipChanged();
}

void MapMarker::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), _Image);
}

void MapMarkerLayer::SetMap(MapView* map)
{
    if (map == _Map) return;
    if (_Map) _Map->disconnect(this);
    _Map = map;
    if (_Map) connect(_Map, &MapView::viewChanged, this, &MapMarkerLayer::Layout);
    Layout();
    emit mapChanged();
}

void MapMarkerLayer::AddMarker(MapMarker* marker)
{
    marker->setParentItem(this);
    // The count before appending is the stacking order: 0 for the first marker, 1 for the next.
    marker->setZ(_Markers.size());
    _Markers.append(marker);
    Layout();
}

void MapMarkerLayer::Layout()
{
    if (!_Map) return;
    for (const auto& marker : std::as_const(_Markers)) {
        if (!marker || !marker->hasPosition()) continue;
        const QPointF p = _Map->ToItem(marker->Latitude(), marker->Longitude());
        // For a 36 by 36 marker with offset 18 at point (100.4, 200.2), this gives (82, 164), with
        // the bottom edge at 200.
        marker->setPosition(QPointF(std::round(p.x() - marker->width() / 2),
                                    std::round(p.y() - marker->height() / 2 - marker->VerticalOffset())));
    }
}

} // namespace Tavlo::Viewer
