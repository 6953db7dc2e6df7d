#include "TransferData.h"

#include "Util/NumberText.h"

#include <vector>

namespace Tavlo::ServiceAccess {

TransferData::TransferData(const QString& name) : _TransferDataKey(name)
{
}

void TransferData::FromXML(const Util::XmlElement& xml)
{
    _XML = xml;
    XmlReplaced();
}

QString TransferData::QualifiedClassName() const
{
    return QualifiedNamePrefix + ClassName();
}

Util::StringObject TransferData::ReadKeyValueTable(const char* missingValue) const
{
    // Tables have hundreds of children and every pugixml accessor is a call into the library
    // (looking an attribute up by name also calls strcmp per attribute), so each step asks it as
    // little as it can: type() also ends the walk (node_null), and past the last attribute
    // pugixml gives an empty name. The entries are gathered first so that the table is sized once.
    std::vector<std::pair<const char*, const char*>> entries;
    entries.reserve(256);
    for (pugi::xml_node n = _XML.Node().first_child();; n = n.next_sibling()) {
        const pugi::xml_node_type type = n.type();
        if (type == pugi::node_null) break;
        if (type != pugi::node_element) continue;
        const char* key = nullptr;
        const char* value = nullptr;
        for (pugi::xml_attribute a = n.first_attribute(); !(key && value); a = a.next_attribute()) {
            const char* name = a.name();
            if (name[0] == 'k' && name[1] == 'e' && name[2] == 'y' && name[3] == 0) {
                if (!key) key = a.value();
            } else if (name[0] == 'v' && name[1] == 'a' && name[2] == 'l' && name[3] == 'u' && name[4] == 'e' &&
                       name[5] == 0) {
                if (!value) value = a.value();
            } else if (name[0] == 0) {
                break;
            }
        }
        entries.emplace_back(key ? key : "", value ? value : missingValue);
    }
    Util::StringObject table;
    table.KeepAlive(_XML.Document());
    table.Reserve(qsizetype(entries.size()));
    for (const auto& [key, value] : entries)
        table.SetRaw(key, value);
    return table;
}

double TransferData::NumberAttribute(const char* name) const
{
    return Util::NumberText::Parse(_XML.AttributeUtf8(name));
}

void TransferData::SetNumberAttribute(const char* name, double value)
{
    char text[32];
    Element().SetAttribute(name, Util::NumberText::FormatUtf8(value, text));
}

} // namespace Tavlo::ServiceAccess
