/*
 * Turns a weather element into record objects and shows one forecast day at a time.
 * InitializeControl reads the element into _Current and _Forecasts; StartControl, which needs
 * those records, then picks the icons and shows day 0. Clicks and swipes both end in the click
 * handlers, which move _Index, set the two buttons' enabled state to match it and call
 * ShowForecast. The records are children of the control, so they live as long as it does.
 */
#include "WeatherControl.h"

#include "BL/AppStringTableManager.h"
#include "Core/Platform/Services.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/IconButton.h"
#include "WeatherIcons.h"

#include <QDateTime>
#include <QQuickWindow>
#include <cmath>

namespace Tavlo::Viewer {

namespace {
const QString IconLeft = QStringLiteral("iconLeft");
const QString IconRight = QStringLiteral("iconRight");
const QString IconCurrent = QStringLiteral("iconCurrent");
const QString IconForecast = QStringLiteral("iconForecast");

QString ChildText(const Util::XmlElement& parent, const char* name)
{
    return parent.FirstChild(name).Text();
}

// A day whose condition the service could not name shows no condition text, not "[WeatherCode_]".
QString ConditionText(const BL::AppStringTableManager& strings, const QString& code)
{
    return code.isEmpty() ? QString() : strings.GetWeatherString(code);
}
} // namespace

WeatherControl::WeatherControl(QQuickItem* parent) : FeedControl(parent)
{
    SetFitHeightToContainer(true);
    SetAllowVerticalScroll(true);
    SetAllowBackgroundImage(false);
}

double WeatherControl::iconPixelScale() const
{
    // An item outside a window has no pixel ratio to ask for, so 1.0 stands in. A scale factor of
    // 1.5 on a display with ratio 2 gives 3.
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return Util::GlobalSettings::GetCurrentScaleFactor() * dpr;
}

bool WeatherControl::IsNight(qint64 nowMs)
{
    const int hour = QDateTime::fromMSecsSinceEpoch(nowMs).time().hour();
    // The range wraps past midnight, hence "or": 23 and 3 are night, 6 and 21 are day.
    return hour >= 22 || hour <= 5;
}

void WeatherControl::InitializeControl()
{
    const Util::XmlElement& element = ContentElement();
    if (!element) return;
    BL::AppStringTableManager& strings = BL::AppStringTableManager::Instance();
    // The place as the service names it, else as the content does.
    _City = ChildText(element.FirstChild("City"), "Name");
    if (_City.isEmpty()) _City = element.Attribute("name");
    if (!_City.isEmpty()) emit CityChanged();
    if (const Util::XmlElement current = element.FirstChild("Current")) {
        auto* data = new WeatherCurrentData(this);
        data->SetDayOfWeek(ChildText(current, "DayOfWeek"));
        data->SetDate(ChildText(current, "Date"));
        data->SetTemp(ChildText(current, "Temp"));
        data->SetCondition(ConditionText(strings, ChildText(current, "Condition")));
        data->SetHumidity(ChildText(current, "Humidity"));
        data->SetWindSpeed(ChildText(current, "WindSpeed"));
        data->SetWindDirection(ChildText(current, "WindDirection"));
        data->SetIcon(ChildText(current, "Icon"));
        // Stored and announced only once filled, so a binding woken by the signal reads a complete
        // record.
        _Current = data;
        emit CurrentChanged();
    }
    for (const Util::XmlElement& day : element.Children()) {
        // City and Current are children of the same element and are passed over. Document order
        // becomes paging order.
        if (day.Name() != u"Forecast") continue;
        auto* data = new WeatherForecastData(this);
        data->SetDayOfWeek(ChildText(day, "DayOfWeek"));
        data->SetDate(ChildText(day, "Date"));
        data->SetTempLow(ChildText(day, "TempLow"));
        data->SetTempHigh(ChildText(day, "TempHigh"));
        data->SetCondition(ConditionText(strings, ChildText(day, "Condition")));
        data->SetIcon(ChildText(day, "Icon"));
        _Forecasts.push_back(data);
    }
    // Either kind of data alone is enough to keep the message away.
    if (!_Current && _Forecasts.empty()) SetUnavailable(UNAVAILABLE_KEY);
}

QStringList WeatherControl::requiredSkinParts() const
{
    return {IconLeft, IconRight, IconCurrent, IconForecast};
}

void WeatherControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name == IconLeft) {
        _IconLeft = part;
    } else if (name == IconRight) {
        _IconRight = part;
    } else if (name == IconCurrent) {
        _IconCurrent = part;
    } else if (name == IconForecast) {
        _IconForecast = part;
    }
    if (auto* button = qobject_cast<IconButton*>(part))
        button->SetIconSource(name == IconLeft ? WeatherIcons::BackImage() : WeatherIcons::NextImage());
}

void WeatherControl::ConnectIconButtons(QObject* left, QObject* right)
{
    if (auto* b = qobject_cast<MessageBoxButton*>(left))
        connect(b, &MessageBoxButton::clicked, this, [this] {
            // Tests the stored skin part, not the sender; with no such part ButtonEnabled is false
            // and the click does nothing.
            if (ButtonEnabled(_IconLeft)) HandleClickLeft();
        });
    if (auto* b = qobject_cast<MessageBoxButton*>(right))
        connect(b, &MessageBoxButton::clicked, this, [this] {
            if (ButtonEnabled(_IconRight)) HandleClickRight();
        });
}

void WeatherControl::StartControl()
{
    // Read once: an open screen does not switch between day and night icons.
    const bool night = IsNight(Core::Platform::Services::Instance().Clock().NowMs());
    if (_Current) {
        _CurrentIconName = WeatherIcons::getWeatherIcon(_Current->Icon(), night);
        if (_IconCurrent) _IconCurrent->setProperty("source", WeatherIcons::Source(_CurrentIconName));
    }
    // ShowForecast indexes the list unchecked, so an empty list must not reach it.
    if (!_Forecasts.empty()) {
        _Index = 0;
        ShowForecast();
    }
    SetButtonEnabled(_IconLeft, false);
    // Day 0 has no day before it, and a single day has none after it, so one forecast leaves both
    // buttons disabled.
    SetButtonEnabled(_IconRight, _Forecasts.size() > 1);
}

void WeatherControl::ShowForecast()
{
    // _Index must already be the new day and in range: the signal also makes the skin read
    // previousDayName and nextDayName again, and both are worked out from _Index.
    _Forecast = _Forecasts[size_t(_Index)];
    emit ForecastChanged();
    // Forecast days always show their day icon.
    _ForecastIconName = WeatherIcons::getWeatherIcon(_Forecast->Icon(), false);
    if (_IconForecast) _IconForecast->setProperty("source", WeatherIcons::Source(_ForecastIconName));
}

void WeatherControl::SetButtonEnabled(QQuickItem* button, bool on)
{
    // The icon button's skin draws itself faint while disabled.
    if (button) button->setEnabled(on);
}

void WeatherControl::HandleClickLeft()
{
    // Checks the range itself, because QML can call this whatever the button's state.
    if (_Index <= 0 || _Forecasts.empty()) return;
    --_Index;
    if (_Index == 0) SetButtonEnabled(_IconLeft, false);
    // A step left always leaves a day to the right. With three days, going from 1 to 0 disables
    // left and enables right.
    SetButtonEnabled(_IconRight, true);
    ShowForecast();
}

void WeatherControl::HandleClickRight()
{
    // Also covers an empty list, as 0 + 1 >= 0. The cast to int keeps the comparison signed.
    if (_Index + 1 >= int(_Forecasts.size())) return;
    ++_Index;
    if (_Index == int(_Forecasts.size()) - 1) SetButtonEnabled(_IconRight, false);
    SetButtonEnabled(_IconLeft, true);
    ShowForecast();
}

void WeatherControl::HandleSwipe(int direction)
{
    // A swipe obeys the same enabled state as a click, so it stops at either end; directions other
    // than 1 and -1 do nothing.
    if (direction == 1 && ButtonEnabled(_IconLeft))
        HandleClickLeft();
    else if (direction == -1 && ButtonEnabled(_IconRight))
        HandleClickRight();
}

void WeatherControl::SwipeEnded(bool active, double distanceX)
{
    // Acts only when the drag has ended. A distance of 39 is ignored, 40 pages to the previous day
    // and -55 to the next.
    if (active || std::abs(distanceX) < SWIPE_DISTANCE) return;
    HandleSwipe(distanceX > 0 ? 1 : -1);
}

} // namespace Tavlo::Viewer
