// The answer reader: a SOAP answer body to its result text, then to records, each written back.
#include "ServiceAccess/Service/SoapClient.h"
#include "ServiceAccess/TransferDataList.h"
#include "Util/Xml.h"

using namespace Tavlo;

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
    for (const auto& record : records)
        (void)record->ToXML().ToUtf8();
    (void)records.toXml().ToUtf8();
    return 0;
}
