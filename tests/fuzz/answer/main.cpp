// The answer reader: a SOAP answer body to its result text, then to records, each written back,
// and the key-value tables read and looked up by every key they hold.
#include "ServiceAccess/Service/SoapClient.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "ServiceAccess/TransferDataList.h"
#include "Util/Xml.h"
#include "Util/XmlKeyValueReader.h"

#include <cstring>

using namespace Tavlo;

namespace {
void readTable(const Util::StringObject& table)
{
    const QStringList keys = table.Keys();
    if (keys.size() != table.Count()) __builtin_trap();
    for (const QString& key : keys)
        (void)table.Value(key);
}

// The direct reader gives the handles' entries for any element, table or not.
void compareReaders(pugi::xml_node parent)
{
    std::vector<Util::XmlKeyValueReader::Entry> direct, handles;
    Util::XmlKeyValueReader::Read(parent, nullptr, direct);
    Util::XmlKeyValueReader::ReadByHandles(parent, nullptr, handles);
    if (direct.size() != handles.size()) __builtin_trap();
    const auto same = [](const char* a, const char* b) {
        return a == b || (a && b && std::strcmp(a, b) == 0);
    };
    for (size_t i = 0; i < direct.size(); ++i)
        if (!same(direct[i].key, handles[i].key) || !same(direct[i].value, handles[i].value))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ServiceAccess::SoapOperation op;
    op.ResultElement = QStringLiteral("ProcessXmlRequestResult");
    QString error;
    const std::optional<QString> text = ServiceAccess::SoapClient::ReadResult(bytes, op, &error);
    // Bodies that are no envelope are read as answer text themselves.
    const Util::XmlElement answer = text ? Util::XmlElement::Parse(*text, &error) : Util::XmlElement::Parse(bytes, &error);
    if (!answer) return 0;
    const ServiceAccess::TransferDataList records(answer);
    for (const auto& record : records) {
        (void)record->ToXML().ToUtf8();
        compareReaders(record->ToXML().Node());
        if (auto* s = dynamic_cast<const ServiceAccess::SettingsResponse*>(record.get()))
            readTable(s->Settings());
        else if (auto* t = dynamic_cast<const ServiceAccess::StringTableResponse*>(record.get()))
            readTable(t->Strings());
    }
    // The batch written straight as text is the batch written through a copy.
    if (records.ToUtf8() != records.toXml().ToUtf8()) __builtin_trap();
    return 0;
}
