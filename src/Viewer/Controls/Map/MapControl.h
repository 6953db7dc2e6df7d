#pragma once
// MapControl ("Map"): the content's place on a map, with buttons to zoom, to switch between road
// and aerial imagery and to jump back to the place; with routing on, the user's own position too.
// The target marker stands at the content's coordinates from the start (the geocoder only adds
// its address); without a "Location" there is no target marker. The own marker is the fix itself.
#include "MapMarker.h"
#include "MapView.h"
#include "Viewer/Component/ContentControl.h"

#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::BL {
class GPSTracker;
class MapLocation;
} // namespace Tavlo::BL
namespace Tavlo::Util {
class GEOLocationData;
}

namespace Tavlo::Viewer {

class MapControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString mapStyle READ mapStyle NOTIFY mapStyleChanged FINAL)
    Q_PROPERTY(QUrl mapStyleIcon READ mapStyleIcon NOTIFY mapStyleChanged FINAL)
    Q_PROPERTY(QString targetTooltip READ targetTooltip NOTIFY targetTooltipChanged FINAL)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY initialized FINAL)
    Q_PROPERTY(bool isRoutingEnabled READ isRoutingEnabled NOTIFY initialized FINAL)
    // Screens are drawn scaled up by this; the map undoes it to draw tiles at device pixels.
    Q_PROPERTY(double deviceScale READ deviceScale CONSTANT FINAL)

public:
    static inline const QString STYLE_ROAD = QStringLiteral("road");
    static inline const QString STYLE_AERIAL = QStringLiteral("aerialWithLabels");
    static inline const QUrl _MapStyleRoad{QStringLiteral("qrc:/tavlo/map/style-road.svg")};
    static inline const QUrl _MapStyleSatellite{QStringLiteral("qrc:/tavlo/map/style-aerial.svg")};
    static constexpr double TargetZoom = 14;
    static constexpr int GPS_INTERVAL_MS = 3000;

    explicit MapControl(QQuickItem* parent = nullptr);
    bool UsesFullWidth() const override { return true; }
    ~MapControl() override;

    QString mapStyle() const { return _MapStyle; }
    QUrl mapStyleIcon() const { return _MapStyleIcon; }
    QString targetTooltip() const;
    bool hasTarget() const { return _HasTarget; }
    bool isRoutingEnabled() const;
    double deviceScale() const;

    Q_INVOKABLE void onMapStyleChangeClick();
    Q_INVOKABLE void onJumpToTarget();
    Q_INVOKABLE void onJumpToMe();

    // For tests and the crawl.
    MapView* Map() const { return _Map; }
    MapMarker* TargetMarker() const { return _GraphicTarget; }
    MapMarker* MeMarker() const { return _GraphicMe; }
    bool FollowGPSPosition() const { return _FollowGPSPosition; }
    BL::GPSTracker* Tracker() const { return _GPSTracker; }

    void UnloadControl() override;
    void DisposeControl() override;

signals:
    void mapStyleChanged();
    void targetTooltipChanged();
    void initialized();

protected:
    void InitializeControl() override;
    void StartControl() override;
    QString skinClassName() const override { return QStringLiteral("MapControlSkin"); }
    QStringList requiredSkinParts() const override
    {
        return {QStringLiteral("map"), QStringLiteral("graphicsLayer")};
    }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    void OnPosition(const Util::GEOLocationData& fix);
    void StopTracking();

    QPointer<MapView> _Map;
    QPointer<MapMarkerLayer> _GraphicsLayer;
    QString _MapStyle = STYLE_ROAD;
    QUrl _MapStyleIcon = _MapStyleRoad;
    QPointer<MapMarker> _GraphicTarget;
    QPointer<MapMarker> _GraphicMe;
    double _Lat = 0, _Long = 0;
    bool _HasTarget = false;
    double _MeLat = 0, _MeLong = 0;
    bool _HasMe = false;
    bool _FollowGPSPosition = false;
    bool _TrackingMapExtent = true;
    BL::GPSTracker* _GPSTracker = nullptr;
    BL::MapLocation* _MapLocation = nullptr;
    bool _Unloaded = false;
};

} // namespace Tavlo::Viewer
