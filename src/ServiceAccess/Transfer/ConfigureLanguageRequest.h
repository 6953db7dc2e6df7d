#pragma once
#include "TransferData.h"

#include <QStringList>

namespace Tavlo::ServiceAccess {

// Hands the user's preferred languages to the service, which picks one.
class ConfigureLanguageRequest : public TransferData
{
public:
    ConfigureLanguageRequest() : TransferData(QStringLiteral("ConfigureLanguageRequest")) {}
    QString ClassName() const override { return QStringLiteral("ConfigureLanguageRequest"); }

    double AppId() const { return NumberAttribute("AppId"); }
    void SetAppId(double id) { SetNumberAttribute("AppId", id); }
    // Codes joined by ";" in the given order; empty when there are none.
    QStringList PreferredLanguages() const
    {
        return TextAttribute("PreferredLanguages").split(u';', Qt::SkipEmptyParts);
    }
    void SetPreferredLanguages(const QStringList& codes)
    {
        SetTextAttribute("PreferredLanguages", codes.join(u';'));
    }
};

} // namespace Tavlo::ServiceAccess
