#include "TransferData.h"

#include "Util/NumberText.h"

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
