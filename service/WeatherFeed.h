#pragma once
// WeatherFeed: reads a forecast answer of the common JSON form (current weather and daily forecast
// with WMO weather codes) and writes it into a "Weather" element as the app shows it: condition
// codes of the app, day names and dates in the content's language, values with their units.
#include "Util/Xml.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Tavlo::Service::WeatherFeed {

struct Current
{
    QDateTime time; // the place's local time as the provider gives it
    double temperature = 0;
    std::optional<double> humidity;
    std::optional<double> windSpeed;
    std::optional<double> windDirection; // degrees
    int code = -1;
};

struct Day
{
    QDate date;
    int code = -1;
    std::optional<double> low;
    std::optional<double> high;
};

struct Report
{
    std::optional<Current> current;
    std::vector<Day> days;
    QString temperatureUnit = QStringLiteral("°C");
    QString windUnit = QStringLiteral("km/h");
};

// The app's condition code for a WMO weather code; empty for a code we do not know.
QString ConditionCode(int wmoCode);

// nullopt with *error set when the text is not such an answer.
std::optional<Report> Parse(const QByteArray& json, QString* error);

// The request for a place: the forecast address with the place and the fields asked for.
QUrl RequestUrl(const QUrl& forecastUrl, double latitude, double longitude, int days);

// Fills weather (a "Weather" element without data children) with "City", "Current" and one
// "Forecast" per day from today on. language is a language tag ("de", "en-GB").
void Write(Util::XmlElement weather, const QString& placeName, const Report& report, const QString& language);

} // namespace Tavlo::Service::WeatherFeed
