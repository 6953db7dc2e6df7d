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
    // little as it can. Past the last attribute pugixml gives an empty name, and only a node
    // without attributes needs its type asked: the end of the children, a text node or an element
    // without key and value. The entries are gathered first so that the table is sized once.
    thread_local std::vector<std::pair<const char*, const char*>> entries;
    entries.clear();
    for (pugi::xml_node n = _XML.Node().first_child();; n = n.next_sibling()) {
        pugi::xml_attribute a = n.first_attribute();
        const char* name = a.name();
        if (name[0] == 0) {
            const pugi::xml_node_type type = n.type();
            if (type == pugi::node_null) break;
            if (type == pugi::node_element) entries.emplace_back("", missingValue);
            continue;
        }
        const char* key = nullptr;
        const char* value = nullptr;
        for (;;) {
            if (name[0] == 'k' && name[1] == 'e' && name[2] == 'y' && name[3] == 0) {
                if (!key) key = a.value();
            } else if (name[0] == 'v' && name[1] == 'a' && name[2] == 'l' && name[3] == 'u' && name[4] == 'e' &&
                       name[5] == 0) {
                if (!value) value = a.value();
            }
            if (key && value) break;
            a = a.next_attribute();
            name = a.name();
            if (name[0] == 0) break;
        }
        entries.emplace_back(key ? key : "", value ? value : missingValue);
    }
    Util::StringObject table;
    table.KeepAlive(_XML.Document());
    table.Reserve(qsizetype(entries.size()));
    for (const auto& [key, value] : entries)
        table.SetRaw(key, value);
    // A one-off huge table does not keep its scratch space for the rest of the thread's life.
    if (entries.capacity() > 4096) std::vector<std::pair<const char*, const char*>>().swap(entries);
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
