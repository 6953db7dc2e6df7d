/*
 * Keeps the texts as XML children and derives a key-value table from them on demand.
 */
#include "StringTableResponse.h"

namespace Tavlo::ServiceAccess {

const Util::StringObject& StringTableResponse::Strings() const
{
    // nullptr keeps a missing "value" distinct from an empty one.
    if (!_Strings) _Strings = ReadKeyValueTable(nullptr);
    return *_Strings;
}

void StringTableResponse::AddString(const QString& key, const QString& value)
{
    Util::XmlElement s = Element().AppendChild("String");
    s.SetAttribute("key", key);
    s.SetAttribute("value", value);
    _Strings.reset();
}

} // namespace Tavlo::ServiceAccess
