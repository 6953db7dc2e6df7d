/*
 * Puts a target marker and an own-position marker on a map and decides when the view moves to
 * either. InitializeControl reads the target from the content element, and StartControl places it
 * once the map and marker layer have arrived through partAdded. With routing on, fixes from the
 * tracker reach OnPosition, which stores each one but moves the own marker only while
 * _FollowGPSPosition is set. The two jump methods switch that flag, and after unloading _Unloaded
 * keeps late fixes and a new start out.
 */
#include "MapControl.h"

#include "BL/AppSettingManager.h"
#include "BL/GPS/GPSTracker.h"
#include "BL/GPS/MapLocation.h"
#include "MapMarker.h"
#include "MapView.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "WebMercator.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace Tavlo::Viewer {

namespace {
constexpr int kMarkerSize = 36;

// The built-in marker pictures, drawn once at twice their pixel size (sharp at any scale).
QImage DrawIcon(const std::function<void(QPainter&)>& draw)
{
    // The image is 72 by 72 pixels, and the painter's scale of 2 lets the drawing code work in 36
    // by 36 units.
    QImage img(kMarkerSize * 2, kMarkerSize * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    draw(p);
    return img;
}

QImage TargetIcon()
{
    static const QImage icon = DrawIcon([](QPainter& p) {
        QPainterPath pin;
        pin.moveTo(18, 35);
        pin.cubicTo(12, 25, 6, 20, 6, 13);
        // From (6, 13) the arc runs clockwise over the top to (30, 13). The two curves join it to
        // the tip at (18, 35), just above the bottom edge.
        pin.arcTo(6, 1, 24, 24, 180, -180);
        pin.cubicTo(30, 20, 24, 25, 18, 35);
        p.setPen(QPen(QColor(0x7A, 0x1F, 0x14), 1.5));
        p.setBrush(QColor(0xD0, 0x3B, 0x2A));
        p.drawPath(pin);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(18, 13), 4.5, 4.5);
    });
    return icon;
}

QImage MeIcon()
{
    // Drawn on the first call and kept; later calls return the same picture.
    static const QImage icon = DrawIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x25, 0x63, 0xEB, 0x40));
        p.drawEllipse(QPointF(18, 18), 17, 17);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(18, 18), 9, 9);
        p.setBrush(QColor(0x25, 0x63, 0xEB));
        p.drawEllipse(QPointF(18, 18), 6.5, 6.5);
    });
    return icon;
}
} // namespace

MapControl::MapControl(QQuickItem* parent) : ContentControl(parent), _MapLocation(new BL::MapLocation(this))
{
    SetFitHeightToContainer(true);
    SetAllowVerticalScroll(false);
    SetAllowAutoOrientation(true);
    SetAllowViewChaching(false);
}

MapControl::~MapControl()
{
    StopTracking();
}

QString MapControl::targetTooltip() const
{
    return _GraphicTarget ? _GraphicTarget->tooltip() : QString();
}

bool MapControl::isRoutingEnabled() const
{
    return BL::AppSettingManager::Instance().isRoutingEnabled();
}

double MapControl::deviceScale() const
{
    return MapView::DeviceScale();
}

void MapControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name == u"map") _Map = qobject_cast<MapView*>(part);
    if (name == u"graphicsLayer") _GraphicsLayer = qobject_cast<MapMarkerLayer*>(part);
}

void MapControl::InitializeControl()
{
    const Util::XmlElement location = ContentElement().FirstChild("Location");
    if (location) {
        // Both values must be finite and the latitude within 90 degrees either way, so 90 passes
        // and 91 gives no target.
        _Lat = Util::NumberText::Parse(location.AttributeUtf8("lat"));
        _Long = Util::NumberText::Parse(location.AttributeUtf8("long"));
        // A place the map cannot show is no place: no marker rather than one at a wrong spot. A
        // longitude counted past the date line is the same meridian.
        _HasTarget = std::isfinite(_Lat) && std::isfinite(_Long) && std::abs(_Lat) <= 90;
        if (_HasTarget) _Long = WebMercator::WrapLongitude(_Long);
    }
    emit initialized();
}

void MapControl::StartControl()
{
    // Both skin parts are needed, and a control that has been unloaded does not start again.
    if (!_Map || !_GraphicsLayer || _Unloaded) return;
    // The own marker goes in first, so the target is drawn above it.
    _GraphicMe = new MapMarker;
    _GraphicMe->SetSymbol(MeIcon(), kMarkerSize, kMarkerSize, 0);
    _GraphicTarget = new MapMarker;
    // The offset is 36 / 2 = 18, half the picture's height, which brings the pin's tip rather than
    // its middle to the place. The own marker is a round dot and needs no offset.
    _GraphicTarget->SetSymbol(TargetIcon(), kMarkerSize, kMarkerSize, kMarkerSize / 2.0);
    _GraphicsLayer->AddMarker(_GraphicMe);
    _GraphicsLayer->AddMarker(_GraphicTarget);
    connect(_GraphicTarget, &MapMarker::tooltipChanged, this, &MapControl::targetTooltipChanged);

    if (_HasTarget) {
        _GraphicTarget->SetPosition(_Lat, _Long);
        _Map->SetZoomLevel(TargetZoom);
        _Map->CenterAt(_Lat, _Long);
        // The address may come after the marker is gone, so the callback holds a guarded pointer
        // and checks it.
        QPointer<MapMarker> target = _GraphicTarget;
        _MapLocation->ShowLocation(_Lat, _Long, [target](const BL::MapLocation::Result& r) {
            if (target) target->SetTooltip(r.name);
        });
    }
    if (isRoutingEnabled()) {
        _GPSTracker = new BL::GPSTracker(this);
        // Errors (switched off, not supported) only mean: no own marker.
        _GPSTracker->StartTracking([this](const Util::GEOLocationData& fix) { OnPosition(fix); },
                                   [](const QString&) {}, GPS_INTERVAL_MS);
    }
}

void MapControl::OnPosition(const Util::GEOLocationData& fix)
{
    // The tracker may still deliver after unloading, or once the marker has been destroyed.
    if (_Unloaded || !_GraphicMe) return;
    _MeLat = fix.latitude;
    _MeLong = fix.longitude;
    _HasMe = true;
    // The fix is stored before this check, so onJumpToMe can use the latest one at once. Until the
    // user asks to be followed, the own marker gets no position and stays hidden.
    if (!_FollowGPSPosition) return;
    _GraphicMe->SetPosition(_MeLat, _MeLong);
    // Only the first followed fix centres the map; later ones move just the marker, so the user
    // can pan without being pulled back.
    if (_TrackingMapExtent && _Map) {
        _Map->CenterAt(_MeLat, _MeLong);
        _TrackingMapExtent = false;
    }
}

void MapControl::onMapStyleChangeClick()
{
    const bool road = _MapStyle == STYLE_ROAD;
    _MapStyle = road ? STYLE_AERIAL : STYLE_ROAD;
    // The icon shows the style the next click leads to, not the current one: on the road map it is
    // the satellite icon.
    _MapStyleIcon = road ? _MapStyleSatellite : _MapStyleRoad;
    if (_Map) _Map->SetMapStyle(_MapStyle);
    emit mapStyleChanged();
}

void MapControl::onJumpToTarget()
{
    // Following ends even when there is no target to jump to; new fixes are then stored but no
    // longer move the own marker.
    _FollowGPSPosition = false;
    if (_Map && _GraphicTarget && _GraphicTarget->hasPosition())
        _Map->CenterAt(_GraphicTarget->Latitude(), _GraphicTarget->Longitude());
}

void MapControl::onJumpToMe()
{
    _FollowGPSPosition = true;
    // Without a fix yet, only the flag is set. _TrackingMapExtent is then still true, so the first
    // fix to arrive centres the map in OnPosition.
    if (_Map && _GraphicMe && _HasMe) {
        _GraphicMe->SetPosition(_MeLat, _MeLong);
        _Map->CenterAt(_MeLat, _MeLong);
        _TrackingMapExtent = false;
    }
}

void MapControl::StopTracking()
{
    if (_GPSTracker) _GPSTracker->StopTracking();
}

void MapControl::UnloadControl()
{
    // Set before anything is stopped, so a fix delivered during the teardown is already ignored.
    _Unloaded = true;
    StopTracking();
    if (_Map) _Map->Unload();
    // Late geocoder answers go with it.
    delete _MapLocation;
    // A fresh object keeps the pointer valid, since DisposeControl may run this method a second
    // time and delete it again.
    _MapLocation = new BL::MapLocation(this);
}

void MapControl::DisposeControl()
{
    UnloadControl();
}

} // namespace Tavlo::Viewer
