#pragma once
// Reads the call description of one operation from a WSDL 1.1 document (SOAP 1.1 binding,
// document/literal wrapped, as .asmx-form services publish it).
#include "SoapOperation.h"

#include <QByteArray>
#include <optional>

namespace Tavlo::ServiceAccess {

class WsdlReader
{
public:
    // baseUrl resolves a relative endpoint address. On failure returns nullopt and sets *error.
    static std::optional<SoapOperation> Read(const QByteArray& wsdl, const QString& operation,
                                             const QUrl& baseUrl, QString* error);
};

} // namespace Tavlo::ServiceAccess
