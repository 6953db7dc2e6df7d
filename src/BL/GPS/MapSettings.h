#pragma once
// Where the map's imagery and geocoder live: deployment settings from the environment.
//   TAVLO_MAP_TILE_URL      a tile address template with {z}, {x}, {y} (and {style}, {quadkey});
//                           when set, it is used instead of the imagery metadata
//   TAVLO_MAP_IMAGERY_URL   base of the imagery metadata service (the imagery set is appended);
//                           unset: the content service's own maps for this app
//   TAVLO_MAP_GEOCODER_URL  the geocoder's locations address; unset: no geocoder
#include <QString>
#include <QUrl>

namespace Tavlo::BL {

class MapSettings
{
public:
    static QString TileUrlTemplate();
    static QUrl ImageryMetadataUrl();
    static QUrl GeocoderUrl();
    // The default imagery address: the maps the content service at `wsdl` keeps for app `appId`.
    static void UseServiceDefaults(const QUrl& wsdl, double appId);
    // Tests and tools set the addresses directly; an empty value means "from the environment".
    static void Set(const QString& tileTemplate, const QUrl& imagery, const QUrl& geocoder);

private:
    static inline QString _TileTemplate;
    static inline QUrl _Imagery;
    static inline QUrl _Geocoder;
    static inline QUrl _ServiceImagery;
};

} // namespace Tavlo::BL
