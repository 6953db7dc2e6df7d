#pragma once
// WeatherCurrentData: the current weather as the service sends it, ready for display. Condition
// holds the text from the string table, Icon the icon code as sent.
#include "WeatherRecordField.h"

#include <QObject>
#include <QString>

namespace Tavlo::Viewer {

class WeatherCurrentData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString DayOfWeek READ DayOfWeek NOTIFY DayOfWeekChanged FINAL)
    Q_PROPERTY(QString Date READ Date NOTIFY DateChanged FINAL)
    Q_PROPERTY(QString Temp READ Temp NOTIFY TempChanged FINAL)
    Q_PROPERTY(QString Condition READ Condition NOTIFY ConditionChanged FINAL)
    Q_PROPERTY(QString Humidity READ Humidity NOTIFY HumidityChanged FINAL)
    Q_PROPERTY(QString WindSpeed READ WindSpeed NOTIFY WindSpeedChanged FINAL)
    Q_PROPERTY(QString WindDirection READ WindDirection NOTIFY WindDirectionChanged FINAL)
    Q_PROPERTY(QString Icon READ Icon NOTIFY IconChanged FINAL)

public:
    explicit WeatherCurrentData(QObject* parent = nullptr) : QObject(parent) {}

    TAVLO_WEATHER_FIELD(DayOfWeek)
    TAVLO_WEATHER_FIELD(Date)
    TAVLO_WEATHER_FIELD(Temp)
    TAVLO_WEATHER_FIELD(Condition)
    TAVLO_WEATHER_FIELD(Humidity)
    TAVLO_WEATHER_FIELD(WindSpeed)
    TAVLO_WEATHER_FIELD(WindDirection)
    TAVLO_WEATHER_FIELD(Icon)

signals:
    void DayOfWeekChanged();
    void DateChanged();
    void TempChanged();
    void ConditionChanged();
    void HumidityChanged();
    void WindSpeedChanged();
    void WindDirectionChanged();
    void IconChanged();
};

} // namespace Tavlo::Viewer
