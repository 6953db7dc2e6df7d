/*
 * Resolves the map addresses by precedence: a value from Set wins, then the environment variable,
 * which is read again on each call. Only the imagery has a third step, the address that
 * UseServiceDefaults derives.
 */
#include "MapSettings.h"

#include "Util/NumberText.h"

namespace Tavlo::BL {

QString MapSettings::TileUrlTemplate()
{
    return _TileTemplate.isEmpty() ? qEnvironmentVariable("TAVLO_MAP_TILE_URL") : _TileTemplate;
}

QUrl MapSettings::ImageryMetadataUrl()
{
    if (!_Imagery.isEmpty()) return _Imagery;
    const QString fromEnv = qEnvironmentVariable("TAVLO_MAP_IMAGERY_URL");
    return fromEnv.isEmpty() ? _ServiceImagery : QUrl(fromEnv);
}

QUrl MapSettings::GeocoderUrl()
{
    return !_Geocoder.isEmpty() ? _Geocoder : QUrl(qEnvironmentVariable("TAVLO_MAP_GEOCODER_URL"));
}

void MapSettings::UseServiceDefaults(const QUrl& wsdl, double appId)
{
    QUrl base = wsdl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // Replaces the whole path: /service?wsdl for app 12 becomes /Maps/12/Imagery/Metadata on the
    // same scheme, host and port.
    base.setPath(QStringLiteral("/Maps/%1/Imagery/Metadata").arg(Util::NumberText::Format(appId)));
    // Without a host the default is cleared, dropping one from an earlier call.
    _ServiceImagery = base.isValid() && !base.host().isEmpty() ? base : QUrl();
}

void MapSettings::Set(const QString& tileTemplate, const QUrl& imagery, const QUrl& geocoder)
{
    _TileTemplate = tileTemplate;
    _Imagery = imagery;
    _Geocoder = geocoder;
}

} // namespace Tavlo::BL
