#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// Asks for the string table; without a language the service uses the one it chose for the batch.
class AppStringTableRequest : public TransferData
{
public:
    AppStringTableRequest() : TransferData(QStringLiteral("AppStringTableRequest")) {}
    QString ClassName() const override { return QStringLiteral("AppStringTableRequest"); }

    double AppId() const { return NumberAttribute("AppId"); }
    void SetAppId(double id) { SetNumberAttribute("AppId", id); }
    bool HasLanguageId() const { return HasAttribute("LanguageId"); }
    double LanguageId() const { return NumberAttribute("LanguageId"); }
    // Only ids greater than -1 are written.
    void SetLanguageId(double id)
    {
        if (id > -1) SetNumberAttribute("LanguageId", id);
    }
};

} // namespace Tavlo::ServiceAccess
