/*
 * Holds one table that is replaced whole, by a built-in language or by a service answer. Whichever
 * comes last wins, so calling InitialStringTable after an answer discards the service's texts.
 */
#include "StringTableManager.h"

#include "BL/Interface/ILanguage.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"

namespace Tavlo::BL {

void StringTableManager::InitialStringTable(const ILanguage& language)
{
    _Strings = language.GetStringTables();
}

void StringTableManager::HandleResponse(const ServiceAccess::TransferDataPtr& data)
{
    if (auto response = std::dynamic_pointer_cast<ServiceAccess::StringTableResponse>(data))
        _Strings = response->Strings();
}

QString StringTableManager::GetString(const QString& key) const
{
    if (auto text = _Strings.Value(key)) return *text;
    return u'[' + key + u']';
}

} // namespace Tavlo::BL
