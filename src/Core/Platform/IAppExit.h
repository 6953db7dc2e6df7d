#pragma once

namespace Tavlo::Core::Platform {

// Ends the application.
class IAppExit
{
public:
    virtual ~IAppExit() = default;
    virtual void Exit(int code = 0) = 0;
};

} // namespace Tavlo::Core::Platform
