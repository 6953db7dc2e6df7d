/*
 * Serves the built-in English texts and picks which built-in table a device gets.
 */
#include "English.h"

#include "German.h"
#include "Util/BuiltInTexts.h"

namespace Tavlo::App {

Util::StringObject English::GetStringTables() const
{
    return Util::BuiltInTexts::Table(Util::BuiltInTexts::English);
}

std::unique_ptr<BL::ILanguage> BuiltInLanguageFor(const QStringList& preferredLanguages)
{
    // English is the fallback for every result other than German.
    if (Util::BuiltInTexts::LanguageFor(preferredLanguages) == Util::BuiltInTexts::German)
        return std::make_unique<German>();
    return std::make_unique<English>();
}

} // namespace Tavlo::App
