/*
 * Holds one day's texts, which C++ fills through the generated setters and QML reads through
 * notifying properties.
 */
#pragma once
// WeatherForecastData: one forecast day as the service sends it, ready for display.
#include "WeatherRecordField.h"

#include <QObject>
#include <QString>

namespace Tavlo::Viewer {

class WeatherForecastData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString DayOfWeek READ DayOfWeek NOTIFY DayOfWeekChanged FINAL)
    Q_PROPERTY(QString Date READ Date NOTIFY DateChanged FINAL)
    Q_PROPERTY(QString TempLow READ TempLow NOTIFY TempLowChanged FINAL)
    Q_PROPERTY(QString TempHigh READ TempHigh NOTIFY TempHighChanged FINAL)
    Q_PROPERTY(QString Condition READ Condition NOTIFY ConditionChanged FINAL)
    Q_PROPERTY(QString Icon READ Icon NOTIFY IconChanged FINAL)

public:
    explicit WeatherForecastData(QObject* parent = nullptr) : QObject(parent) {}

    // Each use declares getter, setter and member and leaves the access at private, so a public
    // member added below needs its own specifier.
    TAVLO_WEATHER_FIELD(DayOfWeek)
    TAVLO_WEATHER_FIELD(Date)
    TAVLO_WEATHER_FIELD(TempLow)
    TAVLO_WEATHER_FIELD(TempHigh)
    TAVLO_WEATHER_FIELD(Condition)
    TAVLO_WEATHER_FIELD(Icon)

signals:
    // The generated setters emit these by name, so each field needs a signal called exactly field
    // name plus "Changed".
    void DayOfWeekChanged();
    void DateChanged();
    void TempLowChanged();
    void TempHighChanged();
    void ConditionChanged();
    void IconChanged();
};

} // namespace Tavlo::Viewer
