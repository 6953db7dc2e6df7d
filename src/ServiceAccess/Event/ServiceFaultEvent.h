#pragma once
#include <QString>

namespace Tavlo::ServiceAccess {

// Raised by the data service when the description, the call or its answer failed (serviceFault).
struct ServiceFaultEvent
{
    static inline const QString TYPE = QStringLiteral("serviceFault");
};

} // namespace Tavlo::ServiceAccess
