#pragma once
// What the view container asks of the application when a content is not in its cache.
#include <QLatin1StringView>
#include <QStringList>

namespace Tavlo::Viewer {

struct ContentSelectedEvent
{
    static constexpr QLatin1StringView TYPE{"contentSelected"};

    double ContentId = 0;
    QStringList ContentRequestParamKeys;
};

} // namespace Tavlo::Viewer
