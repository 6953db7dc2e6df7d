#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// The submitted data were accepted.
class SuccessResponse : public TransferData
{
public:
    SuccessResponse() : TransferData(QStringLiteral("SuccessResponse")) {}
    QString ClassName() const override { return QStringLiteral("SuccessResponse"); }
};

} // namespace Tavlo::ServiceAccess
