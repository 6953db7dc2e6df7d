#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// The service's error code (for example "OldVersion"); routed by kind, not by RequestId.
class ErrorResponse : public TransferData
{
public:
    ErrorResponse() : TransferData(QStringLiteral("ErrorResponse")) {}
    QString ClassName() const override { return QStringLiteral("ErrorResponse"); }

    QString Code() const { return TextAttribute("Code"); }
    void SetCode(const QString& code) { SetTextAttribute("Code", code); }
};

} // namespace Tavlo::ServiceAccess
