#pragma once
#include <QString>

namespace Tavlo::Core::Platform {

// A new unique identifier: 36 characters, upper-case hex, 8-4-4-4-12, no braces.
class IUniqueId
{
public:
    virtual ~IUniqueId() = default;
    virtual QString NewId() = 0;
};

} // namespace Tavlo::Core::Platform
