#pragma once
#include "Credentials.h"

namespace Tavlo::ServiceAccess {

// The credentials with the device's identity. Attributes appear in the order they are set.
class DeviceCredentials : public Credentials
{
public:
    explicit DeviceCredentials(const QString& name = QStringLiteral("DeviceCredentials")) : Credentials(name)
    {
    }
    QString ClassName() const override { return QStringLiteral("DeviceCredentials"); }

    QString Identifier() const { return TextAttribute("Identifier"); }
    void SetIdentifier(const QString& id) { SetTextAttribute("Identifier", id); }
    QString OS() const { return TextAttribute("OS"); }
    void SetOS(const QString& os) { SetTextAttribute("OS", os); }
};

} // namespace Tavlo::ServiceAccess
