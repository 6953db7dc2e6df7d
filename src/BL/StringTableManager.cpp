/*
 * Answers text lookups from two tables, the current one first and the built-in one behind it.
 * InitialStringTable fills both alike; HandleResponse later replaces the current one and swaps the
 * built-in one only when CarriedLanguage returns a language.
 */
#include "StringTableManager.h"

#include "BL/Interface/ILanguage.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Util/BuiltInTexts.h"

namespace Tavlo::BL {

void StringTableManager::InitialStringTable(const ILanguage& language)
{
    _Strings = language.GetStringTables();
    _BuiltIn = _Strings;
}

void StringTableManager::HandleResponse(const ServiceAccess::TransferDataPtr& data)
{
    // The cast also gives null for null data, so both tables then stay as they were.
    auto response = std::dynamic_pointer_cast<ServiceAccess::StringTableResponse>(data);
    if (!response) return;
    _Strings = response->Strings();
    const QString language = Util::BuiltInTexts::CarriedLanguage(
        _Strings.Value(Util::BuiltInTexts::LanguageKey).value_or(QString()));
    if (!language.isEmpty()) _BuiltIn = Util::BuiltInTexts::Table(language);
}

QString StringTableManager::GetString(const QString& key) const
{
    if (auto text = _Strings.Value(key)) return *text;
    if (auto text = _BuiltIn.Value(key)) return *text;
    return u'[' + key + u']';
}

QString StringTableManager::ReadString(const QString& key) const
{
    if (auto text = _Strings.Value(key)) return *text;
    return _BuiltIn.Value(key).value_or(QString());
}

// For a current entry of only spaces, ReadString returns the spaces, while this goes on to the
// built-in text.
QString StringTableManager::ReadNonBlank(const QString& key) const
{
    if (auto text = _Strings.Value(key); text && !text->trimmed().isEmpty()) return *text;
    if (auto text = _BuiltIn.Value(key)) return *text;
    // Before any table is installed (only a bare manager has none).
    return Util::BuiltInTexts::Text(key, Util::BuiltInTexts::English);
}

} // namespace Tavlo::BL
