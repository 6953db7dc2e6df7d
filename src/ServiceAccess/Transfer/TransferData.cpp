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
    key = nullptr;
    value = nullptr;
    for (pugi::xml_attribute a = child.first_attribute(); a && !(key && value); a = a.next_attribute()) {
        const char* name = a.name();
        if (!key && std::strcmp(name, "key") == 0)
            key = a.value();
        else if (!value && std::strcmp(name, "value") == 0)
            value = a.value();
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
