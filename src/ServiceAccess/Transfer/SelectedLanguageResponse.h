#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// The language the service chose from the preferred list.
class SelectedLanguageResponse : public TransferData
{
public:
    SelectedLanguageResponse() : TransferData(QStringLiteral("SelectedLanguageResponse")) {}
    QString ClassName() const override { return QStringLiteral("SelectedLanguageResponse"); }

    double SelectedLanguageId() const { return NumberAttribute("SelectedLanguageId"); }
    void SetSelectedLanguageId(double id) { SetNumberAttribute("SelectedLanguageId", id); }
};

} // namespace Tavlo::ServiceAccess
