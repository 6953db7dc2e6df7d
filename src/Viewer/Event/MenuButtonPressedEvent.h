#pragma once
// Raised by a menu button that has no content event handler (a news list builds such buttons and
// opens the item itself).
#include <QLatin1StringView>

namespace Tavlo::Viewer {

struct MenuButtonPressedEvent
{
    static constexpr QLatin1StringView TYPE{"menuButtonPressedEvent"};

    double ContentId = 0;
};

} // namespace Tavlo::Viewer
