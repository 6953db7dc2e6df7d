#pragma once
// The record classes that an answer can be read into, by qualified class name.
#include "Transfer/TransferData.h"

namespace Tavlo::ServiceAccess {

class TransferDataRegistry
{
public:
    // A new record for "Sorvi.Tavlo.ServiceAccess.Transfer.<Name>", or nullptr when no record class
    // of that name can be made without arguments.
    static TransferDataPtr Create(const QString& qualifiedName);
    // The same by bare element name, without building the qualified text.
    static TransferDataPtr CreateByElementName(const char* name);
};

} // namespace Tavlo::ServiceAccess
