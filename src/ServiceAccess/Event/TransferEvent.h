#pragma once
#include <QString>

namespace Tavlo::ServiceAccess {

// The controller's plain events (requestSent and transferComplete signals).
struct TransferEvent
{
    static inline const QString REQUEST_SENT = QStringLiteral("requestSent");
    static inline const QString TRANSFER_COMPLETE = QStringLiteral("transferComplete");
};

} // namespace Tavlo::ServiceAccess
