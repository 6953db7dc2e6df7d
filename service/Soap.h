#pragma once
// Soap: the SOAP 1.1 side of the endpoint (document/literal wrapped, one operation taking one string):
// the WSDL, reading a request envelope, and writing results and faults.
#include <QByteArray>
#include <QString>

namespace Tavlo::Service::Soap {

inline constexpr char TargetNamespace[] = "http://tempuri.org/";
inline constexpr char OperationName[] = "ProcessXmlRequest";
inline constexpr char SoapAction[] = "http://tempuri.org/ProcessXmlRequest";
inline constexpr char EnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr qsizetype MaxEnvelopeBytes = 1024 * 1024;

// The WSDL whose endpoint address is <origin>/Service.asmx (origin: "scheme://host[:port]").
QByteArray Wsdl(const QString& origin);

struct Request
{
    bool ok = false;
    QString fault;       // why the envelope was refused
    QByteArray argument; // the xmlRequest text, UTF-8
};
// Reads a ProcessXmlRequest envelope; soapAction is the header's value (may be empty).
Request ReadRequest(const QByteArray& body, const QByteArray& soapAction);

// The envelope head and tail around the escaped result text.
const QByteArray& ResultHead();
const QByteArray& ResultTail();
// client: the request was at fault (soap:Client), else soap:Server.
QByteArray Fault(const QString& message, bool client);

// Escapes text for element content (&, <, >).
void AppendEscaped(QByteArray& out, const QByteArray& utf8);

} // namespace Tavlo::Service::Soap
