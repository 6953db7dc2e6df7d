/*
 * Builds the request for a weather forecast, reads the JSON answer into a Report and writes that
 * Report as XML in the client's language. RequestUrl asks for the newer field names, and Parse
 * looks for these first, then for older ones. A value that is missing or unusable does not stop
 * the work: it travels through the Report as an empty optional or code -1 and ends as an element
 * with empty text. Only an answer with neither current weather nor a dated day is refused.
 */
#include "WeatherFeed.h"

#include "Util/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>
#include <cmath>

namespace Tavlo::Service::WeatherFeed {

namespace {

// A missing field, null or a number sent as a string gives nullopt, so an absent reading stays
// distinct from a real 0.
std::optional<double> Number(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// A weather code: a whole number of the WMO table's range, else -1 (unknown).
int Code(const QJsonValue& v)
{
    const std::optional<double> d = Number(v);
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 61 gives 61; 61.5, -3 and 100 give -1.
    return d && *d >= 0 && *d < 100 && *d == std::floor(*d) ? int(*d) : -1;
}

// The first of several names a field goes by (older and newer forms of the same answer).
QJsonValue Field(const QJsonObject& o, std::initializer_list<const char*> names)
{
    // Presence decides, not content: a first name that holds null still wins over a later name
    // with a number.
    for (const char* n : names)
        if (o.contains(QLatin1String(n))) return o.value(QLatin1String(n));
    // The undefined value returned here turns into an empty object, array or string, or nullopt in
    // Number, so callers need no test of their own.
    return {};
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. -0.4 rounds to negative zero, which
// compares equal to 0 and is replaced by plain 0.
QString Rounded(double v)
{
    const double r = std::round(v);
    return Util::NumberText::Format(r == 0 ? 0.0 : r); // no "-0"
}

// A missing value gives empty text rather than a unit standing alone.
QString WithUnit(std::optional<double> v, const QString& unit)
{
    if (!v) return {};
    return unit.isEmpty() ? Rounded(*v) : Rounded(*v) + u' ' + unit;
}

// Each of the eight sectors is 45 degrees wide and centred on its direction, hence the shift by
// 22.5. 350 gives 732.5, then 12.5 after the second fmod, so sector 0, N. Adding 360 keeps
// negative input in range: -90 gives 292.5, sector 6, W.
QString Compass(double degrees, bool german)
{
    static const char* en[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    static const char* de[] = {"N", "NO", "O", "SO", "S", "SW", "W", "NW"};
    const int sector = int(std::floor(std::fmod(std::fmod(degrees, 360) + 360 + 22.5, 360) / 45)) % 8;
    return QLatin1String(german ? de[sector] : en[sector]);
}

void AddText(Util::XmlElement parent, const char* name, const QString& text)
{
    parent.AppendChild(name).SetText(text);
}

} // namespace

// Write uses the returned word for both Condition and Icon. Codes without a case, including the -1
// for unknown, give an empty string.
QString ConditionCode(int wmo)
{
    switch (wmo) {
    case 0:
        return QStringLiteral("sunny");
    case 1:
        return QStringLiteral("mostly_sunny");
    case 2:
        return QStringLiteral("partly_cloudy");
    case 3:
        return QStringLiteral("cloudy");
    case 4:
        return QStringLiteral("smoke");
    case 5:
        return QStringLiteral("haze");
    case 6:
    case 7:
        return QStringLiteral("dust");
    case 10:
        return QStringLiteral("mist");
    case 45:
    case 48:
        return QStringLiteral("fog");
    case 51:
        return QStringLiteral("chance_of_rain");
    case 53:
    case 55:
    case 61:
    case 63:
    case 65:
        return QStringLiteral("rain");
    case 56:
    case 57:
        return QStringLiteral("sleet");
    case 66:
    case 67:
        return QStringLiteral("icy");
    case 68:
    case 69:
    case 83:
    case 84:
        return QStringLiteral("rain_snow");
    case 71:
    case 77:
        return QStringLiteral("flurries");
    case 73:
    case 75:
    case 86:
        return QStringLiteral("snow");
    case 85:
        return QStringLiteral("chance_of_snow");
    case 80:
    case 81:
    case 82:
        return QStringLiteral("showers");
    case 95:
        return QStringLiteral("thunderstorm");
    case 96:
    case 99:
        return QStringLiteral("storm");
    default:
        return {};
    }
}

// Sets *error only when it returns nullopt. Absent units leave the Report's own defaults in place.
std::optional<Report> Parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("not a JSON object: ") + parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    Report report;
    const QJsonObject current = Field(root, {"current", "current_weather"}).toObject();
    const QJsonObject currentUnits = Field(root, {"current_units", "current_weather_units"}).toObject();
    if (!current.isEmpty()) {
        const auto temperature = Number(Field(current, {"temperature_2m", "temperature"}));
        // Temperature is the one reading that current weather cannot do without; the others may be
        // missing singly. The units below are read either way, because the daily values use them
        // too.
        if (temperature) {
            Current c;
            // A time that does not parse leaves an invalid date; Write then leaves day and date
            // empty and keeps past days in the forecast.
            c.time = QDateTime::fromString(current.value(u"time").toString(), Qt::ISODate);
            c.temperature = *temperature;
            c.humidity = Number(Field(current, {"relative_humidity_2m", "relativehumidity_2m"}));
            c.windSpeed = Number(Field(current, {"wind_speed_10m", "windspeed"}));
            c.windDirection = Number(Field(current, {"wind_direction_10m", "winddirection"}));
            c.code = Code(Field(current, {"weather_code", "weathercode"}));
            report.current = c;
        }
        const QString tUnit = Field(currentUnits, {"temperature_2m", "temperature"}).toString();
        if (!tUnit.isEmpty()) report.temperatureUnit = tUnit;
        const QString wUnit = Field(currentUnits, {"wind_speed_10m", "windspeed"}).toString();
        if (!wUnit.isEmpty()) report.windUnit = wUnit;
    }
    const QJsonObject daily = root.value(u"daily").toObject();
    const QJsonArray dates = daily.value(u"time").toArray();
    const QJsonArray codes = Field(daily, {"weather_code", "weathercode"}).toArray();
    const QJsonArray highs = daily.value(u"temperature_2m_max").toArray();
    const QJsonArray lows = daily.value(u"temperature_2m_min").toArray();
    // The daily arrays run in parallel, matched by index. Where one is shorter than the dates,
    // at() gives an undefined value, so that day has code -1 or no high or low.
    for (qsizetype i = 0; i < dates.size(); ++i) {
        Day d;
        d.date = QDate::fromString(dates.at(i).toString(), Qt::ISODate);
        // Skipping the entry leaves i in step with the other arrays, so later days keep their own
        // values.
        if (!d.date.isValid()) continue;
        d.code = Code(codes.at(i));
        d.high = Number(highs.at(i));
        d.low = Number(lows.at(i));
        report.days.push_back(d);
    }
    // The Report has one temperature unit for current and daily values, so the daily unit counts
    // only when the answer names no current units.
    if (currentUnits.isEmpty()) {
        const QString unit = root.value(u"daily_units").toObject().value(u"temperature_2m_max").toString();
        if (!unit.isEmpty()) report.temperatureUnit = unit;
    }
    if (!report.current && report.days.empty()) {
        *error = QStringLiteral("neither current weather nor a daily forecast");
        return std::nullopt;
    }
    return report;
}

QUrl RequestUrl(const QUrl& forecastUrl, double latitude, double longitude, int days)
{
    QUrl url = forecastUrl;
    // Starting from the URL's own query keeps parameters already configured there; the items below
    // are added after them.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("latitude"), Util::NumberText::Format(latitude));
    q.addQueryItem(QStringLiteral("longitude"), Util::NumberText::Format(longitude));
    q.addQueryItem(QStringLiteral("current"),
                   QStringLiteral("temperature_2m,relative_humidity_2m,weather_code,"
                                  "wind_speed_10m,wind_direction_10m"));
    q.addQueryItem(QStringLiteral("daily"),
                   QStringLiteral("weather_code,temperature_2m_max,temperature_2m_min"));
    // One time zone holds for the whole answer, which matters because Write compares the date of
    // the current time with the dates of the days.
    q.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    q.addQueryItem(QStringLiteral("forecast_days"), QString::number(days));
    url.setQuery(q);
    return url;
}

void Write(Util::XmlElement weather, const QString& placeName, const Report& report, const QString& language)
{
    // A language QLocale does not know falls back to the C locale, with English day names.
    const QLocale locale(language);
    const bool german = locale.language() == QLocale::German;
    // A date as people of that language write it: "24.12.2026", "24/12/2026", "12/24/2026".
    const QString dateFormat =
        locale.dateFormat(QLocale::ShortFormat)
            .replace(QRegularExpression(QStringLiteral("\\byy\\b")), QStringLiteral("yyyy"));
    // dateFormat has its two-digit year widened: "dd.MM.yy" becomes "dd.MM.yyyy". The word
    // boundaries in the pattern leave a format that already has "yyyy" alone.
    auto dayName = [&](const QDate& d) { return locale.dayName(d.dayOfWeek(), QLocale::LongFormat); };
    auto dateText = [&](const QDate& d) { return locale.toString(d, dateFormat); };

    if (!placeName.isEmpty()) weather.AppendChild("City").AppendChild("Name").SetText(placeName);
    // Stays invalid without current weather or a usable time, and then no day is dropped below.
    QDate today;
    if (report.current) {
        const Current& c = *report.current;
        today = c.time.date();
        const QString code = ConditionCode(c.code);
        Util::XmlElement e = weather.AppendChild("Current");
        AddText(e, "DayOfWeek", today.isValid() ? dayName(today) : QString());
        AddText(e, "Date", today.isValid() ? dateText(today) : QString());
        AddText(e, "Temp", WithUnit(c.temperature, report.temperatureUnit));
        AddText(e, "Condition", code);
        AddText(e, "Humidity", c.humidity ? Rounded(*c.humidity) + QStringLiteral(" %") : QString());
        AddText(e, "WindSpeed", WithUnit(c.windSpeed, report.windUnit));
        AddText(e, "WindDirection", c.windDirection ? Compass(*c.windDirection, german) : QString());
        AddText(e, "Icon", code);
    }
    // Today itself is kept: with current weather of 24 December, the 23rd is dropped and the 24th
    // is the first Forecast.
    for (const Day& d : report.days) {
        // The days before today (the provider's or the fixture's past) are no forecast.
        if (today.isValid() && d.date < today) continue;
        const QString code = ConditionCode(d.code);
        Util::XmlElement e = weather.AppendChild("Forecast");
        AddText(e, "DayOfWeek", dayName(d.date));
        AddText(e, "Date", dateText(d.date));
        AddText(e, "TempLow", WithUnit(d.low, report.temperatureUnit));
        AddText(e, "TempHigh", WithUnit(d.high, report.temperatureUnit));
        AddText(e, "Condition", code);
        AddText(e, "Icon", code);
    }
}

} // namespace Tavlo::Service::WeatherFeed
