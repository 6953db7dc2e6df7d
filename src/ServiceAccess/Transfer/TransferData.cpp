#include "TransferData.h"

#include "Util/NumberText.h"
#include "Util/XmlKeyValueReader.h"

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
    // The entries are gathered first so that the table is sized once, in scratch space the
    // thread keeps for the next answer.
    thread_local std::vector<Util::XmlKeyValueReader::Entry> entries;
    entries.clear();
    Util::XmlKeyValueReader::Read(_XML.Node(), missingValue, entries);
    Util::StringObject table;
    table.KeepAlive(_XML.Document());
    table.SetRaw(entries.data(), entries.size());
    // A one-off huge table does not keep its scratch space for the rest of the thread's life.
    if (entries.capacity() > 4096) std::vector<Util::XmlKeyValueReader::Entry>().swap(entries);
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
