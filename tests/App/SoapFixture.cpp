/*
 * Plays the content service on a loopback port for one test at a time. A new connection gets its
 * own byte buffer, which fills until the head and the announced body are complete; then the
 * request is handled in one go. A GET is answered with the service description, and other requests
 * count as a batch: its text is recorded, batchReceived goes out, and the next queued answer is
 * sent back inside a SOAP envelope. Listen has to succeed before WsdlUrl is asked for, since both
 * the URL and the description carry the port chosen there.
 */
#include "SoapFixture.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {
// The ampersand comes last, so text that was escaped twice loses one level only: "&amp;lt;"
// becomes "&lt;" and not "<".
QString unescape(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}
// The ampersand comes first here; done last, it would turn a fresh "&lt;" into "&amp;lt;". Quotes
// may stay, as the result is placed in element text and not in an attribute.
QString escape(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}
} // namespace

SoapFixture::SoapFixture(QObject* parent) : QObject(parent)
{
    connect(&_Server, &QTcpServer::newConnection, this, &SoapFixture::onConnection);
}

bool SoapFixture::Listen()
{
    // Port 0 lets the system pick a free port, so test programs running side by side don't
    // collide.
    return _Server.listen(QHostAddress::LocalHost, 0);
}

QString SoapFixture::WsdlUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(_Server.serverPort());
}

QByteArray SoapFixture::Wsdl() const
{
    // The only placeholder is the port in soap:address, which sends the client's later calls back
    // to this same server.
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:tns="http://tempuri.org/" xmlns:s="http://www.w3.org/2001/XMLSchema" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" targetNamespace="http://tempuri.org/">
  <wsdl:types>
    <s:schema elementFormDefault="qualified" targetNamespace="http://tempuri.org/">
      <s:element name="ProcessXmlRequest"><s:complexType><s:sequence><s:element minOccurs="0" maxOccurs="1" name="xmlRequest" type="s:string"/></s:sequence></s:complexType></s:element>
      <s:element name="ProcessXmlRequestResponse"><s:complexType><s:sequence><s:element minOccurs="0" maxOccurs="1" name="ProcessXmlRequestResult" type="s:string"/></s:sequence></s:complexType></s:element>
    </s:schema>
  </wsdl:types>
  <wsdl:message name="ProcessXmlRequestSoapIn"><wsdl:part name="parameters" element="tns:ProcessXmlRequest"/></wsdl:message>
  <wsdl:message name="ProcessXmlRequestSoapOut"><wsdl:part name="parameters" element="tns:ProcessXmlRequestResponse"/></wsdl:message>
  <wsdl:portType name="ServiceSoap"><wsdl:operation name="ProcessXmlRequest"><wsdl:input message="tns:ProcessXmlRequestSoapIn"/><wsdl:output message="tns:ProcessXmlRequestSoapOut"/></wsdl:operation></wsdl:portType>
  <wsdl:binding name="ServiceSoap" type="tns:ServiceSoap">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="ProcessXmlRequest"><soap:operation soapAction="http://tempuri.org/ProcessXmlRequest" style="document"/><wsdl:input><soap:body use="literal"/></wsdl:input><wsdl:output><soap:body use="literal"/></wsdl:output></wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="Service"><wsdl:port name="ServiceSoap" binding="tns:ServiceSoap"><soap:address location="http://127.0.0.1:%1/Service.asmx"/></wsdl:port></wsdl:service>
</wsdl:definitions>)")
        .arg(_Server.serverPort())
        .toUtf8();
}

void SoapFixture::onConnection()
{
    while (QTcpSocket* socket = _Server.nextPendingConnection()) {
        auto* buffer = new QByteArray;
        // The buffer lives as long as the connection. The socket is the sender of this signal, so
        // it is deleted later and not in its own handler.
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        // TCP may deliver a request in pieces, so each call appends and returns until the whole
        // request is there.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer->left(end);
            // Header names ignore case, and the m option lets ^ match at the start of each header
            // line.
            static const QRegularExpression lengthHeader(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
            const auto m = lengthHeader.match(QString::fromLatin1(head));
            // Without the header the length is 0, which makes a GET complete at its blank line.
            const qsizetype length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            // The 4 is the blank line's "\r\n\r\n": a head of 200 bytes with a body of 500 is
            // complete at 704.
            if (buffer->size() < end + 4 + length) return;
            handle(socket, head, buffer->mid(end + 4, length));
            buffer->clear();
        });
    }
}

void SoapFixture::handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    auto reply = [socket](const QByteArray& status, const QByteArray& type, const QByteArray& content) {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                      "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(content.size()) +
                      "\r\n\r\n" + content);
        // Closes only after the bytes written above have gone out, so the reply isn't cut off.
        socket->disconnectFromHost();
    };
    // The path isn't looked at, and a GET neither records a batch nor uses up an answer.
    if (head.startsWith("GET")) {
        reply("200 OK", "text/xml; charset=utf-8", Wsdl());
        return;
    }
    // The namespace prefix is the client's choice, hence optional; the dot has to match line
    // breaks because a batch may span several lines.
    static const QRegularExpression argument(
        QStringLiteral("<(?:\\w+:)?xmlRequest>(.*)</(?:\\w+:)?xmlRequest>"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = argument.match(QString::fromUtf8(body));
    // A request without the argument still adds an empty entry, so the list keeps one entry for
    // each batch request.
    batches.append(m.hasMatch() ? unescape(m.captured(1)) : QString());
    // Emitted before the answer is taken, so a directly connected slot can still queue the answer
    // to this very batch.
    emit batchReceived();
    const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
    if (answer.isEmpty()) {
        reply("500 Internal Server Error", "text/plain", "fault");
        return;
    }
    // The answer is XML carried as a string, so it is escaped to stay plain text inside the
    // envelope.
    const QByteArray envelope =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><ProcessXmlRequestResponse xmlns="http://tempuri.org/"><ProcessXmlRequestResult>%1</ProcessXmlRequestResult></ProcessXmlRequestResponse></soap:Body></soap:Envelope>)")
            .arg(escape(answer))
            .toUtf8();
    reply("200 OK", "text/xml; charset=utf-8", envelope);
}
