#pragma once
// ILanguage: a string table built into the app, used until (or unless) the service sends its own.
#include "Util/StringObject.h"

namespace Tavlo::BL {

class ILanguage
{
public:
    virtual ~ILanguage() = default;
    // A new table filled with this language's texts.
    virtual Util::StringObject GetStringTables() const = 0;
};

} // namespace Tavlo::BL
