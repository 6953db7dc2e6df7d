#pragma once
// ZoomEvent: the notice a zoom view gives after every change of its scale. In Qt it is the view's
// zoomChanged() signal; the type name is kept for hosts that match on it.
#include <QLatin1StringView>

namespace Tavlo::Core {

struct ZoomEvent
{
    static constexpr QLatin1StringView ZOOM_CHANGED{"zoomChanged"};
};

} // namespace Tavlo::Core
