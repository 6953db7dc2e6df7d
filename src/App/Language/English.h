#pragma once
// English: the built-in English table, for devices that prefer no German and for every key the
// client's English table lacks.
#include "BL/Interface/ILanguage.h"

#include <QStringList>
#include <memory>

namespace Tavlo::App {

class English : public BL::ILanguage
{
public:
    Util::StringObject GetStringTables() const override;
};

// The built-in table for a device that prefers these languages: German for "de-*", else English.
std::unique_ptr<BL::ILanguage> BuiltInLanguageFor(const QStringList& preferredLanguages);

} // namespace Tavlo::App
