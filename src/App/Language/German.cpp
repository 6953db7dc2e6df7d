/*
 * Serves the German table of the texts built into the program.
 */
#include "German.h"

#include "Util/BuiltInTexts.h"

namespace Tavlo::App {

Util::StringObject German::GetStringTables() const
{
    return Util::BuiltInTexts::Table(Util::BuiltInTexts::German);
}

} // namespace Tavlo::App
