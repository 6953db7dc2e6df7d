/*
 * Plays a SOAP service on a loopback port: a GET brings the service description, and a POST to the
 * service path is recorded and answered from a queue. OnReadyRead cuts whole requests out of the
 * byte stream and hands them to Handle, which picks the answer and sends it through Reply, or
 * through Stream when the body should seem to have no end. Queued answers are used up in order,
 * then the default one applies. Everything runs on the event loop of the server's thread, so a
 * test that blocks that thread gets no answers.
 */
#include "SoapTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace Tavlo::TestSupport {

SoapTestServer::SoapTestServer(QObject* parent) : QObject(parent), _Server(new QTcpServer(this))
{
    connect(_Server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = _Server->nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { OnReadyRead(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    _Server->listen(QHostAddress::LocalHost, 0);
}

// Connections left unanswered on purpose are cut here. A socket deletes itself when its client
// disconnects, so an entry may already be null.
SoapTestServer::~SoapTestServer()
{
    for (const auto& s : _Held)
        if (s) s->abort();
}

quint16 SoapTestServer::Port() const
{
    return _Server->serverPort();
}

QString SoapTestServer::WsdlUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(Port());
}

// What does not yet make a whole request is put back into the socket's property at the end, where
// the next call picks it up. This keeps the state with its connection, and it disappears with the
// socket.
void SoapTestServer::OnReadyRead(QTcpSocket* socket)
{
    // Requests are small; keep reading into the socket's own buffer until one is complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) break;
        const QByteArray head = buffer.left(end);
        // Stays 0 without a Content-Length header, so a GET is complete at its blank line.
        qsizetype length = 0;
        // Header names ignore case, hence the lower-casing. Splitting at the line feed leaves a
        // carriage return, which trimmed() removes before the number is read.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // With the blank line found at 200 and a length of 50, 254 bytes are needed: head, four
        // separator bytes and body. With fewer, the request waits whole in the buffer.
        if (buffer.size() < end + 4 + length) break;
        const QByteArray body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        Handle(socket, head, body);
    }
    socket->setProperty("buffer", buffer);
}

void SoapTestServer::Handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    // The path of a GET is not looked at. The endless description takes precedence over the switch
    // that makes it available.
    if (head.startsWith("GET ")) {
        ++_WsdlRequests;
        if (_WsdlEndless)
            Stream(socket, "<?xml version=\"1.0\" encoding=\"utf-8\"?><wsdl:definitions>", false);
        else if (_WsdlAvailable)
            Reply(socket, 200, "text/xml; charset=utf-8", Wsdl(Port()), 0);
        else
            Reply(socket, 404, "text/plain", "not here", 0);
        return;
    }
    // The space after the path makes the match exact: /Service.asmx12 gets a 404 and is not
    // recorded as a call.
    if (!head.startsWith("POST /Service.asmx ")) {
        Reply(socket, 404, "text/plain", "not here", 0);
        return;
    }
    _Bodies.append(body);
    // The value is kept as sent, including quotes. A call without this header adds nothing, so
    // this list can be shorter than the list of bodies.
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("soapaction:")) _SoapActions.append(line.mid(11).trimmed());
    // Sent after the call is recorded but before its answer is chosen, so a directly connected
    // slot sees this call and can still queue the answer for it.
    emit callReceived();
    Answer a = _DefaultAnswer;
    if (!_Answers.empty()) {
        a = _Answers.front();
        _Answers.pop_front();
    }
    // The & must be replaced first: "<" becomes "&lt;", and a later replacement of & would spoil
    // it to "&amp;lt;".
    QByteArray escaped = a.payload;
    escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    switch (a.kind) {
    case Kind::Result:
        Reply(socket, 200, "text/xml; charset=utf-8",
              ResultEnvelope("<ProcessXmlRequestResult>" + escaped + "</ProcessXmlRequestResult>"),
              a.delayMs);
        break;
    // Here the payload is wrapped in its own element beside a status of 0, where the plain result
    // carries it directly as text.
    case Kind::StructuredResult:
        Reply(socket, 200, "text/xml; charset=utf-8",
              ResultEnvelope("<ProcessXmlRequestResult><Status>0</Status><RequestResult>" + escaped +
                             "</RequestResult></ProcessXmlRequestResult>"),
              a.delayMs);
        break;
    case Kind::HttpError:
        Reply(socket, 500, "text/html", "<html><body>Internal error</body></html>", a.delayMs);
        break;
    case Kind::SoapFault:
        Reply(
            socket, 500, "text/xml; charset=utf-8",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>soap:"
            "Server</faultcode><faultstring>" +
                escaped + "</faultstring></soap:Fault></soap:Body></soap:Envelope>",
            a.delayMs);
        break;
    // Sends the payload unescaped and without an envelope under status 200, so the client has to
    // notice the fault from the content.
    case Kind::Garbage:
        Reply(socket, 200, "text/xml; charset=utf-8", a.payload, a.delayMs);
        break;
    // Nothing is sent and the connection stays open, so the client can only end this by its own
    // timeout.
    case Kind::Never:
        _Held.append(socket);
        break;
    // The payload is not sent in this case; the word "announced" merely asks for a Content-Length
    // header.
    case Kind::Endless:
        Stream(socket,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ProcessXmlRequestResponse "
               "xmlns=\"http://tempuri.org/\"><ProcessXmlRequestResult>",
               a.payload == "announced");
        break;
    }
}

// Sends the opening of a document and then keeps feeding text into its last open element. The
// filler is plain letters, so an XML reader meets no syntax error and only a size or time limit of
// the client can stop it.
void SoapTestServer::Stream(QTcpSocket* socket, const QByteArray& head, bool announced)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
    // This is 16 GiB, while the feeding stops after about 4 GiB, so the announced length is never
    // reached. Without the header the body would be ended by the connection closing.
    if (announced) out += "Content-Length: 17179869184\r\n";
    out += "Connection: close\r\n\r\n" + head;
    socket->write(out);
    const QByteArray filler(256 * 1024, 'a');
    auto more = [socket, filler, sent = qint64(0)]() mutable {
        if (sent > (qint64(4) << 30)) return;
        // Tops up only while less than 512 KiB is waiting. The client's reading speed sets the
        // pace, and memory use stays small however much is sent in total.
        while (socket->bytesToWrite() < 2 * filler.size()) {
            socket->write(filler);
            sent += filler.size();
        }
    };
    // Each batch written triggers the next top-up, and the link ends with the socket.
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void SoapTestServer::Reply(QTcpSocket* socket, int status, const QByteArray& contentType,
                           const QByteArray& body, int delayMs)
{
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Internal Server Error";
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // The client may hang up during the delay and the socket be deleted; the guarded pointer then
    // turns the late answer into nothing.
    QPointer<QTcpSocket> s(socket);
    auto send = [s, out] {
        if (!s) return;
        s->write(out);
        s->disconnectFromHost();
    };
    // Without a delay the answer is written before this call returns, not on a later turn of the
    // event loop.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, send);
    else
        send();
}

// Gives one entry per recorded call, in order, and an empty one where no xmlRequest is found, so
// indexes match the calls. Reading the element's text also undoes the XML escaping.
QStringList SoapTestServer::ReceivedBatches() const
{
    QStringList out;
    for (const QByteArray& body : _Bodies) {
        QXmlStreamReader r(body);
        QString text;
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"xmlRequest") {
                text = r.readElementText();
                break;
            }
        }
        out.append(text);
    }
    return out;
}

// The inner part goes in as it is, so text has to be escaped by the caller, while elements can be
// passed as markup.
QByteArray SoapTestServer::ResultEnvelope(const QByteArray& resultInner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><ProcessXmlRequestResponse "
           "xmlns=\"http://tempuri.org/\">" +
           resultInner + "</ProcessXmlRequestResponse></soap:Body></soap:Envelope>";
}

// The SOAP 1.2 port comes first and its address ends in /Service.asmx12, which Handle answers with
// 404. A client that simply takes the first port therefore fails; it has to pick the 1.1 binding.
// The port number is filled in so that the addresses lead back to this server.
QByteArray SoapTestServer::Wsdl(quint16 port)
{
    // The shape a classic .asmx service publishes: a SOAP 1.2 binding beside the 1.1 one.
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port) + "/Service.asmx";
    return R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:tns="http://tempuri.org/" xmlns:s="http://www.w3.org/2001/XMLSchema" xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/" targetNamespace="http://tempuri.org/" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/">
  <wsdl:types>
    <s:schema elementFormDefault="qualified" targetNamespace="http://tempuri.org/">
      <s:element name="ProcessXmlRequest">
        <s:complexType><s:sequence><s:element minOccurs="0" maxOccurs="1" name="xmlRequest" type="s:string" /></s:sequence></s:complexType>
      </s:element>
      <s:element name="ProcessXmlRequestResponse">
        <s:complexType><s:sequence><s:element minOccurs="0" maxOccurs="1" name="ProcessXmlRequestResult" type="s:string" /></s:sequence></s:complexType>
      </s:element>
    </s:schema>
  </wsdl:types>
  <wsdl:message name="ProcessXmlRequestSoapIn"><wsdl:part name="parameters" element="tns:ProcessXmlRequest" /></wsdl:message>
  <wsdl:message name="ProcessXmlRequestSoapOut"><wsdl:part name="parameters" element="tns:ProcessXmlRequestResponse" /></wsdl:message>
  <wsdl:portType name="ServiceSoap">
    <wsdl:operation name="ProcessXmlRequest">
      <wsdl:input message="tns:ProcessXmlRequestSoapIn" />
      <wsdl:output message="tns:ProcessXmlRequestSoapOut" />
    </wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="ServiceSoap12" type="tns:ServiceSoap">
    <soap12:binding transport="http://schemas.xmlsoap.org/soap/http" />
    <wsdl:operation name="ProcessXmlRequest">
      <soap12:operation soapAction="http://tempuri.org/ProcessXmlRequest" style="document" />
      <wsdl:input><soap12:body use="literal" /></wsdl:input>
      <wsdl:output><soap12:body use="literal" /></wsdl:output>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:binding name="ServiceSoap" type="tns:ServiceSoap">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http" />
    <wsdl:operation name="ProcessXmlRequest">
      <soap:operation soapAction="http://tempuri.org/ProcessXmlRequest" style="document" />
      <wsdl:input><soap:body use="literal" /></wsdl:input>
      <wsdl:output><soap:body use="literal" /></wsdl:output>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="Service">
    <wsdl:port name="ServiceSoap12" binding="tns:ServiceSoap12"><soap12:address location=")" +
           address + R"(12" /></wsdl:port>
    <wsdl:port name="ServiceSoap" binding="tns:ServiceSoap"><soap:address location=")" +
           address + R"(" /></wsdl:port>
  </wsdl:service>
</wsdl:definitions>
)";
}

} // namespace Tavlo::TestSupport
