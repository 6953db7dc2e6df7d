#include "StringTableResponse.h"

#include <vector>

namespace Tavlo::ServiceAccess {

const Util::StringObject& StringTableResponse::Strings() const
{
    if (!_Strings) {
        // The table refers to the answer's text; the document stays alive with it.
        Util::StringObject strings;
        strings.KeepAlive(_XML.Document());
        // Gathered first so that the table is sized once.
        std::vector<std::pair<const char*, const char*>> entries;
        entries.reserve(256);
        ForEachKeyValue(_XML.Node(), [&](const char* key, const char* value) { entries.emplace_back(key, value); });
        strings.Reserve(qsizetype(entries.size()));
        for (const auto& [key, value] : entries)
            strings.SetRaw(key, value);
        _Strings = std::move(strings);
    }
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
