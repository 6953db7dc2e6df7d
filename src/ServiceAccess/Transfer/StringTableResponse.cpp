#include "StringTableResponse.h"

namespace Tavlo::ServiceAccess {

const Util::StringObject& StringTableResponse::Strings() const
{
    if (!_Strings) {
        // The table refers to the answer's text; the document stays alive with it.
        Util::StringObject strings;
        strings.KeepAlive(_XML.Document());
        qsizetype count = 0;
        for (pugi::xml_node n = _XML.Node().first_child(); n; n = n.next_sibling())
            count += n.type() == pugi::node_element;
        strings.Reserve(count);
        for (pugi::xml_node n = _XML.Node().first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const char *key, *value;
            ReadKeyValue(n, key, value);
            strings.SetRaw(key, value);
        }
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
