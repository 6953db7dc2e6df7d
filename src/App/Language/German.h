#pragma once
// German: the built-in German table, the texts shown before the service answers, when it cannot be
// reached, and for every key the client's German table lacks.
#include "BL/Interface/ILanguage.h"

namespace Tavlo::App {

class German : public BL::ILanguage
{
public:
    Util::StringObject GetStringTables() const override;
};

} // namespace Tavlo::App
