#pragma once
#include <QString>

namespace Tavlo::ServiceAccess {

// Raised by the controller once per answer with error records, or per failure, with an error code
// (transferFault).
struct TransferFaultEvent
{
    static inline const QString TYPE = QStringLiteral("transferFault");
    // The code of every failure that is not an error record of the service.
    static inline const QString SERVICE_ERROR = QStringLiteral("ServiceError");
    // The service's code for an app below the client's minimum version.
    static inline const QString OLD_VERSION = QStringLiteral("OldVersion");
};

} // namespace Tavlo::ServiceAccess
