#pragma once
// WeatherControl: a "Weather" element: the city, the current weather with its icon and one forecast
// day at a time, paged with two icon buttons or a horizontal swipe. The service sends the values
// ready for display; the control looks up the condition texts and picks the icons. Without data it
// shows the place and says that the weather is not available.
#include "Viewer/Component/FeedControl.h"
#include "Viewer/Data/WeatherCurrentData.h"
#include "Viewer/Data/WeatherForecastData.h"

#include <QPointer>
#include <QUrl>
#include <vector>

namespace Tavlo::Viewer {

class WeatherControl : public Tavlo::Viewer::FeedControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString City READ City NOTIFY CityChanged FINAL)
    Q_PROPERTY(Tavlo::Viewer::WeatherCurrentData* Current READ Current NOTIFY CurrentChanged FINAL)
    Q_PROPERTY(Tavlo::Viewer::WeatherForecastData* Forecast READ Forecast NOTIFY ForecastChanged FINAL)
    // Device pixels per layout unit, so the skin renders the vector icons at the size they are drawn.
    Q_PROPERTY(double iconPixelScale READ iconPixelScale CONSTANT FINAL)
    // The days the paging buttons lead to, for their accessible names (empty at either end).
    Q_PROPERTY(QString previousDayName READ previousDayName NOTIFY ForecastChanged FINAL)
    Q_PROPERTY(QString nextDayName READ nextDayName NOTIFY ForecastChanged FINAL)

public:
    static inline const QString UNAVAILABLE_KEY = QStringLiteral("Label_Weather_Unavailable");
    // A swipe shorter than this (layout units) is not a swipe.
    static constexpr double SWIPE_DISTANCE = 40;

    explicit WeatherControl(QQuickItem* parent = nullptr);

    QString City() const { return _City; }
    WeatherCurrentData* Current() const { return _Current; }
    WeatherForecastData* Forecast() const { return _Forecast; }
    double iconPixelScale() const;
    QString previousDayName() const { return DayName(_Index - 1); }
    QString nextDayName() const { return DayName(_Index + 1); }
    int Index() const { return _Index; }
    int ForecastCount() const { return int(_Forecasts.size()); }
    // The icons shown now (names of WeatherIcons), empty before the display step.
    QString CurrentIconName() const { return _CurrentIconName; }
    QString ForecastIconName() const { return _ForecastIconName; }

    Q_INVOKABLE void HandleClickLeft();
    Q_INVOKABLE void HandleClickRight();
    // +1: the finger moved to the right (previous day); -1: to the left (next day).
    void HandleSwipe(int direction);
    // The skin's drag handler reports its end with the distance moved.
    Q_INVOKABLE void SwipeEnded(bool active, double distanceX);
    Q_INVOKABLE void ConnectIconButtons(QObject* left, QObject* right);

    // Night runs from 22:00 to 05:59, device local time.
    static bool IsNight(qint64 nowMs);

signals:
    void CityChanged();
    void CurrentChanged();
    void ForecastChanged();

protected:
    void InitializeControl() override;
    void StartControl() override;
    QStringList requiredSkinParts() const override;
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    void ShowForecast();
    QString DayName(int index) const
    {
        return index >= 0 && index < int(_Forecasts.size()) ? _Forecasts[size_t(index)]->DayOfWeek()
                                                            : QString();
    }
    static void SetButtonEnabled(QQuickItem* button, bool on);
    bool ButtonEnabled(QQuickItem* button) const { return button && button->isEnabled(); }

    QString _City;
    QPointer<WeatherCurrentData> _Current;
    QPointer<WeatherForecastData> _Forecast;
    std::vector<WeatherForecastData*> _Forecasts;
    int _Index = 0;
    QString _CurrentIconName;
    QString _ForecastIconName;
    QPointer<QQuickItem> _IconLeft;
    QPointer<QQuickItem> _IconRight;
    QPointer<QQuickItem> _IconCurrent;
    QPointer<QQuickItem> _IconForecast;
};

} // namespace Tavlo::Viewer
