/*
 * Maps condition codes to icon names and icon names to resource addresses. A lookup goes through
 * one shared table and ends in a name, which Source turns into the address of an SVG. Keeping the
 * two steps apart lets a caller store the name and lets the arrows use the same path rule.
 */
#include "WeatherIcons.h"

#include <QHash>

namespace Tavlo::Viewer {

namespace {
struct Entry
{
    const char* day;
    // False means the day icon is used at night too.
    bool hasNight;
};

const QHash<QString, Entry>& Table()
{
    // Built on the first call and shared afterwards. Keys have to be lower case, since the lookup
    // lowers the code first.
    static const QHash<QString, Entry> table{
        {QStringLiteral("chance_of_rain"), {"CHANCE_OF_RAIN", true}},
        {QStringLiteral("chance_of_snow"), {"CHANCE_OF_SNOW", true}},
        {QStringLiteral("chance_of_storm"), {"CHANCE_OF_STORM", true}},
        {QStringLiteral("chance_of_tstorm"), {"CHANCE_OF_TSTORM", true}},
        {QStringLiteral("cloudy"), {"CLOUDY", false}},
        {QStringLiteral("dust"), {"DUST", false}},
        {QStringLiteral("flurries"), {"FLURRIES", true}},
        {QStringLiteral("fog"), {"FOG", true}},
        {QStringLiteral("haze"), {"HAZE", true}},
        {QStringLiteral("icy"), {"ICY", false}},
        {QStringLiteral("mist"), {"MIST", true}},
        {QStringLiteral("mostly_cloudy"), {"MOSTLY_CLOUDY", true}},
        {QStringLiteral("mostly_sunny"), {"MOSTLY_SUNNY", true}},
        {QStringLiteral("partly_cloudy"), {"PARTLY_CLOUDY", true}},
        {QStringLiteral("rain_snow"), {"RAIN_SNOW", false}},
        {QStringLiteral("rain"), {"RAIN", false}},
        {QStringLiteral("showers"), {"SHOWERS", false}},
        {QStringLiteral("sleet"), {"SLEET", false}},
        {QStringLiteral("smoke"), {"SMOKE", true}},
        {QStringLiteral("snow"), {"SNOW", false}},
        {QStringLiteral("storm"), {"STORM", false}},
        {QStringLiteral("sunny"), {"SUNNY", true}},
        {QStringLiteral("thunderstorm"), {"THUNDERSTORM", false}},
    };
    return table;
}
} // namespace

QString WeatherIcons::getWeatherIcon(const QString& code, bool night)
{
    if (code.isEmpty()) return DUNNO;
    const auto it = Table().constFind(code.toLower());
    if (it == Table().constEnd()) return DUNNO;
    QString name = QLatin1String(it->day);
    // At night "Sunny" gives "SUNNY_NIGHT", while "Rain" stays "RAIN".
    if (night && it->hasNight) name += NIGHT_SUFFIX;
    return name;
}

QUrl WeatherIcons::Source(const QString& iconName)
{
    // The name goes into the path unchanged, so it has to match the resource's file name,
    // including letter case.
    return QUrl(QStringLiteral("qrc:/tavlo/graphics/") + iconName + QStringLiteral(".svg"));
}

QUrl WeatherIcons::BackImage()
{
    return Source(QStringLiteral("ArrowBack"));
}

QUrl WeatherIcons::NextImage()
{
    return Source(QStringLiteral("ArrowNext"));
}

} // namespace Tavlo::Viewer
