#pragma once
// Sent by a control whose layout flags changed after it was added to its screen.
#include <QLatin1StringView>

namespace Tavlo::Viewer {

class ContentControl;

class ControlConfigurationChangedEvent
{
public:
    static constexpr QLatin1StringView TYPE{"controlConfigurationChangedEvent"};

    explicit ControlConfigurationChangedEvent(ContentControl* control) : _Control(control) {}
    ContentControl* Control() const { return _Control; }

private:
    ContentControl* _Control;
};

} // namespace Tavlo::Viewer
