#pragma once
// German: the built-in table, the texts the app needs before the service answers or when it
// cannot be reached.
#include "BL/Interface/ILanguage.h"

namespace Tavlo::App {

class German : public BL::ILanguage
{
public:
    Util::StringObject GetStringTables() const override;
};

} // namespace Tavlo::App
