#include "StringTableResponse.h"

namespace Tavlo::ServiceAccess {

const Util::StringObject& StringTableResponse::Strings() const
{
    if (!_Strings) {
        Util::StringObject strings;
        for (pugi::xml_node n = _XML.Node().first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            const QString key = QString::fromUtf8(n.attribute("key").value());
            if (pugi::xml_attribute v = n.attribute("value"))
                strings.Set(key, QString::fromUtf8(v.value()));
            else
                strings.Set(key, std::nullopt);
        }
        _Strings = std::move(strings);
    }
    return *_Strings;
}

void StringTableResponse::AddString(const QString& key, const QString& value)
{
    Util::XmlElement s = _XML.AppendChild("String");
    s.SetAttribute("key", key);
    s.SetAttribute("value", value);
    _Strings.reset();
}

} // namespace Tavlo::ServiceAccess
