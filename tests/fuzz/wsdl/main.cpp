// The WSDL reader: any document, the one operation the app calls.
#include "ServiceAccess/Service/WsdlReader.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    (void)Tavlo::ServiceAccess::WsdlReader::Read(bytes, QStringLiteral("ProcessXmlRequest"),
                                                 QUrl(QStringLiteral("http://127.0.0.1:8245/Service.asmx?WSDL")),
                                                 &error);
    return 0;
}
