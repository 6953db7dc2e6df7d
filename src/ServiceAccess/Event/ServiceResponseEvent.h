#pragma once
#include <QString>

namespace Tavlo::ServiceAccess {

// Raised by the data service with the parsed answer (the serviceResponse signal).
struct ServiceResponseEvent
{
    static inline const QString TYPE = QStringLiteral("serviceResponse");
};

} // namespace Tavlo::ServiceAccess
