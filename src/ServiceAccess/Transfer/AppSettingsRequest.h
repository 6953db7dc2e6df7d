#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// Asks for the client's app settings.
class AppSettingsRequest : public TransferData
{
public:
    AppSettingsRequest() : TransferData(QStringLiteral("AppSettingsRequest")) {}
    QString ClassName() const override { return QStringLiteral("AppSettingsRequest"); }

    bool HasAppId() const { return HasAttribute("AppId"); }
    double AppId() const { return NumberAttribute("AppId"); }
    // -1 means "no app id": the attribute is left out.
    void SetAppId(double id)
    {
        if (id == -1)
            Element().RemoveAttribute("AppId");
        else
            SetNumberAttribute("AppId", id);
    }
};

} // namespace Tavlo::ServiceAccess
