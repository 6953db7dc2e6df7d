#pragma once
#include "TransferData.h"
#include "Util/StringObject.h"

#include <optional>

namespace Tavlo::ServiceAccess {

// The client's texts in one language: one child per text with "key" and "value".
class StringTableResponse : public TransferData
{
public:
    StringTableResponse() : TransferData(QStringLiteral("StringTableResponse")) {}
    QString ClassName() const override { return QStringLiteral("StringTableResponse"); }

    // Built on first access and kept. A child without "value" is present without a text.
    const Util::StringObject& Strings() const;
    double LoadedLanguageId() const { return NumberAttribute("LoadedLanguageId"); }
    void SetLoadedLanguageId(double id) { SetNumberAttribute("LoadedLanguageId", id); }
    void AddString(const QString& key, const QString& value);

protected:
    void XmlReplaced() override { _Strings.reset(); }

private:
    mutable std::optional<Util::StringObject> _Strings;
};

} // namespace Tavlo::ServiceAccess
