/*
 * Shows a still map around the first usable place found in the content element, and opens that
 * element's children when tapped. InitializeControl reads the coordinates and partAdded catches
 * the map view; StartControl needs both, so it centres the map only once they are in place.
 */
#include "MapButtonControl.h"

#include "Core/SorviApplication.h"
#include "MapView.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "WebMercator.h"

#include <cmath>

namespace Tavlo::Viewer {

MapButtonControl::MapButtonControl(QQuickItem* parent) : ContentControl(parent)
{
    SetFitHeightToContainer(true);
}

double MapButtonControl::deviceScale() const
{
    return MapView::DeviceScale();
}

void MapButtonControl::InitializeControl()
{
    // The first Location of the first Map inside: where the picture is centred.
    for (const Util::XmlElement& child : ContentElement().Children()) {
        const Util::XmlElement location = child.FirstChild("Location");
        // Children without a Location are passed over, whatever their name. The first one that has
        // it ends the search even if its coordinates are rejected: a latitude of 95 leaves
        // _HasLocation false.
        if (!location) continue;
        _Lat = Util::NumberText::Parse(location.AttributeUtf8("lat"));
        _Long = Util::NumberText::Parse(location.AttributeUtf8("long"));
        _HasLocation = std::isfinite(_Lat) && std::isfinite(_Long) && std::abs(_Lat) <= 90;
        if (_HasLocation) _Long = WebMercator::WrapLongitude(_Long); // past the date line: the same meridian
        break;
    }
    emit initialized();
}

void MapButtonControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name == u"map") _Map = qobject_cast<MapView*>(part);
}

void MapButtonControl::StartControl()
{
    if (_Map && _HasLocation) {
        _Map->SetZoomLevel(PreviewZoom);
        _Map->CenterAt(_Lat, _Long);
    }
}

void MapButtonControl::UnloadControl()
{
    if (_Map) _Map->Unload();
}

void MapButtonControl::HandleButtonMapClick()
{
    // In preview mode the tap ends here, even when there is no application instance to take the
    // event.
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) {
        if (Core::SorviApplication::HasInstance())
            Core::SorviApplication::instance()->RaisePreviewEvent(PREVIEW_NO_MAP_SUPPORT);
        return;
    }
    if (IContentEventHandler* handler = ContentEventHandler()) handler->SubContentSelected(ContentElement());
}

} // namespace Tavlo::Viewer
