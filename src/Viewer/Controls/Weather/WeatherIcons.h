#pragma once
// WeatherIcons: the built-in weather pictures, one day icon per condition code, a night icon for
// the codes where the sky shows, and DUNNO for a code that is not known. Vector art, so the skins
// draw them sharp at any scale.
#include <QString>
#include <QUrl>

namespace Tavlo::Viewer {

class WeatherIcons
{
public:
    static constexpr QLatin1StringView DUNNO{"DUNNO"};
    static constexpr QLatin1StringView NIGHT_SUFFIX{"_NIGHT"};

    // The icon's name for a code (any letter case); night picks the night icon where one exists.
    static QString getWeatherIcon(const QString& code, bool night);
    // Where the picture of an icon name is.
    static QUrl Source(const QString& iconName);
    // The built-in back and next arrows of the forecast's paging buttons.
    static QUrl BackImage();
    static QUrl NextImage();
};

} // namespace Tavlo::Viewer
