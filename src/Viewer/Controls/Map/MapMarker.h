#pragma once
// MapMarker: a picture pinned to a place on a MapView. Hidden until it has a position; its
// picture is moved up by verticalOffset pixels, so a pin's tip can mark the place.
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include "MapView.h"
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class MapMarker : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map control")
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY tooltipChanged FINAL)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY positionChanged FINAL)

public:
    explicit MapMarker(QQuickItem* parent = nullptr);

    void SetSymbol(const QImage& image, double width, double height, double verticalOffset);
    void SetPosition(double latitude, double longitude);
    bool hasPosition() const { return _HasPosition; }
    double Latitude() const { return _Latitude; }
    double Longitude() const { return _Longitude; }
    double VerticalOffset() const { return _VerticalOffset; }
    QString tooltip() const { return _Tooltip; }
    void SetTooltip(const QString& text);

    void paint(QPainter* painter) override;

signals:
    void tooltipChanged();
    void positionChanged();

private:
    QImage _Image;
    double _VerticalOffset = 0;
    double _Latitude = 0, _Longitude = 0;
    bool _HasPosition = false;
    QString _Tooltip;
};

// MapMarkerLayer: holds markers over a map and keeps them on their places as the view moves.
// The marker added last is drawn on top.
class MapMarkerLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Tavlo::Viewer::MapView* map READ map WRITE SetMap NOTIFY mapChanged FINAL)

public:
    explicit MapMarkerLayer(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    MapView* map() const { return _Map; }
    void SetMap(MapView* map);
    void AddMarker(MapMarker* marker);
    // Places every marker for the map's current view.
    void Layout();

signals:
    void mapChanged();

private:
    QPointer<MapView> _Map;
    QList<QPointer<MapMarker>> _Markers;
};

} // namespace Tavlo::Viewer
