#pragma once
#include <QString>

namespace Tavlo::ServiceAccess {

// Raised by the controller per error record or failure, with an error code (transferFault).
struct TransferFaultEvent
{
    static inline const QString TYPE = QStringLiteral("transferFault");
    // The code of every failure that is not an error record of the service.
    static inline const QString SERVICE_ERROR = QStringLiteral("ServiceError");
};

} // namespace Tavlo::ServiceAccess
