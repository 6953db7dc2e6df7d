#pragma once
#include "TransferData.h"

#include "Util/StringObject.h"

#include <optional>

namespace Tavlo::ServiceAccess {

// The client's settings: one child per setting with "key" and "value".
class SettingsResponse : public TransferData
{
public:
    SettingsResponse() : TransferData(QStringLiteral("SettingsResponse")) {}
    QString ClassName() const override { return QStringLiteral("SettingsResponse"); }

    // Built on first access and kept, over the answer's own text; a later child with the same key
    // wins, a missing "value" reads as the empty text.
    const Util::StringObject& Settings() const;
    void AddSetting(const QString& key, const QString& value);

protected:
    void XmlReplaced() override { _Settings.reset(); }

private:
    mutable std::optional<Util::StringObject> _Settings;
};

} // namespace Tavlo::ServiceAccess
