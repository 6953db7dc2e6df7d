#pragma once
#include <QtGlobal>

namespace Tavlo::Core::Platform {

// "Now" for the whole app, so tests can set it to the millisecond.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual qint64 NowMs() const = 0; // milliseconds since 1970-01-01 UTC
};

} // namespace Tavlo::Core::Platform
