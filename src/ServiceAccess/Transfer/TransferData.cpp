#include "TransferData.h"

#include "Util/NumberText.h"

#include <cstring>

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

void TransferData::ReadKeyValue(pugi::xml_node child, const char*& key, const char*& value)
{
    // Tables have hundreds of children: the names are compared in place instead of asking
    // pugixml twice for an attribute by name.
    key = nullptr;
    value = nullptr;
    for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (!key && n[0] == 'k' && n[1] == 'e' && n[2] == 'y' && n[3] == 0)
            key = a.value();
        else if (!value && n[0] == 'v' && std::strcmp(n + 1, "alue") == 0)
            value = a.value();
        else
            continue;
        if (key && value) break;
    }
    if (!key) key = "";
}

double TransferData::NumberAttribute(const char* name) const
{
    return Util::NumberText::Parse(_XML.AttributeUtf8(name));
}

void TransferData::SetNumberAttribute(const char* name, double value)
{
    Element().SetAttribute(name, Util::NumberText::Format(value));
}

} // namespace Tavlo::ServiceAccess
