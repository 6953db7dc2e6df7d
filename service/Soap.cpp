/*
 * Builds the endpoint's XML by joining strings and reads requests with pugixml. ReadRequest checks
 * the action header, the XML, the envelope, the operation and the argument in that order; the
 * first check that fails sets the fault text and returns with ok still false. Elements of the
 * envelope are matched by local name and namespace URI, so a client may choose its own prefixes.
 * Variable text passes through AppendEscaped before it joins the fixed markup.
 */
#include "Soap.h"

#include <cstring>
#include <pugixml.hpp>

namespace Tavlo::Service::Soap {

QByteArray Wsdl(const QString& origin)
{
    QByteArray location = origin.toUtf8() + "/Service.asmx";
    QByteArray escaped;
    AppendEscaped(escaped, location);
    // The address lands in a double-quoted attribute, and AppendEscaped leaves quotes alone.
    // Replacing them after it keeps the ampersand of the new entity from being escaped again.
    escaped.replace("\"", "&quot;");
    QByteArray w;
    w +=
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<wsdl:definitions xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:tns="http://tempuri.org/")"
        R"( xmlns:s="http://www.w3.org/2001/XMLSchema" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/")"
        R"( targetNamespace="http://tempuri.org/">)"
        R"(<wsdl:types><s:schema elementFormDefault="qualified" targetNamespace="http://tempuri.org/">)"
        R"(<s:element name="ProcessXmlRequest"><s:complexType><s:sequence>)"
        R"(<s:element minOccurs="0" maxOccurs="1" name="xmlRequest" type="s:string"/>)"
        R"(</s:sequence></s:complexType></s:element>)"
        R"(<s:element name="ProcessXmlRequestResponse"><s:complexType><s:sequence>)"
        R"(<s:element minOccurs="0" maxOccurs="1" name="ProcessXmlRequestResult" type="s:string"/>)"
        R"(</s:sequence></s:complexType></s:element>)"
        R"(</s:schema></wsdl:types>)"
        R"(<wsdl:message name="ProcessXmlRequestSoapIn"><wsdl:part name="parameters" element="tns:ProcessXmlRequest"/></wsdl:message>)"
        R"(<wsdl:message name="ProcessXmlRequestSoapOut"><wsdl:part name="parameters" element="tns:ProcessXmlRequestResponse"/></wsdl:message>)"
        R"(<wsdl:portType name="ServiceSoap"><wsdl:operation name="ProcessXmlRequest">)"
        R"(<wsdl:input message="tns:ProcessXmlRequestSoapIn"/><wsdl:output message="tns:ProcessXmlRequestSoapOut"/>)"
        R"(</wsdl:operation></wsdl:portType>)"
        R"(<wsdl:binding name="ServiceSoap" type="tns:ServiceSoap">)"
        R"(<soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>)"
        R"(<wsdl:operation name="ProcessXmlRequest">)"
        R"(<soap:operation soapAction="http://tempuri.org/ProcessXmlRequest" style="document"/>)"
        R"(<wsdl:input><soap:body use="literal"/></wsdl:input><wsdl:output><soap:body use="literal"/></wsdl:output>)"
        R"(</wsdl:operation></wsdl:binding>)"
        R"(<wsdl:service name="Service"><wsdl:port name="ServiceSoap" binding="tns:ServiceSoap">)"
        R"(<soap:address location=")";
    w += escaped;
    w += R"("/></wsdl:port></wsdl:service></wsdl:definitions>)";
    return w;
}

namespace {

// The namespace URI bound to a node's prefix, looked up through its ancestors.
const char* NamespaceOf(pugi::xml_node node)
{
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    // For soap:Body this gives xmlns:soap; a name without a colon gives xmlns, the default
    // namespace.
    std::string attr = colon ? "xmlns:" + std::string(name, colon) : std::string("xmlns");
    // The search starts at the node itself, since an element may declare its own prefix, and the
    // nearest declaration wins. With none found the result is empty, which matches neither
    // namespace asked for here.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    }
    return "";
}

// The pointer leads into the node's own name, so it must not outlive the document.
const char* LocalName(pugi::xml_node node)
{
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Passes over comments and the whitespace text the parser is told to keep. A null parent gives a
// null node, so a missing Body needs no check of its own.
pugi::xml_node FirstElement(pugi::xml_node parent)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

// A null node has an empty name and so matches nothing.
bool Is(pugi::xml_node node, const char* ns, const char* local)
{
    return std::strcmp(LocalName(node), local) == 0 && std::strcmp(NamespaceOf(node), ns) == 0;
}

} // namespace

Request ReadRequest(const QByteArray& body, const QByteArray& soapAction)
{
    Request r;
    QByteArray action = soapAction.trimmed();
    // The header value usually comes in quotes. The size test keeps a lone quote from counting as
    // both ends; a value of just two quotes becomes empty and passes like a missing header.
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    if (!action.isEmpty() && action != SoapAction) {
        r.fault = QStringLiteral("Unknown SOAPAction: ") + QString::fromUtf8(action);
        return r;
    }
    pugi::xml_document doc;
    // By default pugixml drops text nodes that are only whitespace; keeping them preserves an
    // argument of blanks, or blanks between two CDATA parts. The buffer is copied, so body stays
    // unchanged.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        r.fault = QStringLiteral("The envelope is not well-formed XML: %1 at offset %2")
                      .arg(QString::fromUtf8(parsed.description()))
                      .arg(parsed.offset);
        return r;
    }
    const pugi::xml_node envelope = doc.document_element();
    if (!Is(envelope, EnvelopeNamespace, "Envelope")) {
        r.fault = QStringLiteral("Not a SOAP 1.1 envelope");
        return r;
    }
    pugi::xml_node body_;
    // Other children, such as a Header, are passed over. Without a Body, body_ stays null and the
    // request ends in the unknown operation fault with "(none)".
    for (pugi::xml_node c = envelope.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Is(c, EnvelopeNamespace, "Body")) body_ = c;
    const pugi::xml_node op = FirstElement(body_);
    if (!op || !Is(op, TargetNamespace, OperationName)) {
        r.fault = QStringLiteral("Unknown operation: ") + QString::fromUtf8(op ? LocalName(op) : "(none)");
        return r;
    }
    pugi::xml_node arg;
    for (pugi::xml_node c = op.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(LocalName(c), "xmlRequest") == 0) arg = c;
    if (!arg) {
        r.fault = QStringLiteral("Missing xmlRequest");
        return r;
    }
    // The text may be split into text and CDATA parts.
    QByteArray text;
    // The parser has already decoded entities, so a&lt;b followed by a CDATA part holding <c>
    // yields a<b<c>. An empty xmlRequest element is accepted and gives an empty argument.
    for (pugi::xml_node c = arg.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    r.ok = true;
    r.argument = text;
    return r;
}

const QByteArray& ResultHead()
{
    // Built once and shared by reference. The elements opened here must be closed in reverse order
    // by ResultTail, so change the two together.
    static const QByteArray head =
        R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
        R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
        R"(<soap:Body><ProcessXmlRequestResponse xmlns="http://tempuri.org/"><ProcessXmlRequestResult>)";
    return head;
}

const QByteArray& ResultTail()
{
    static const QByteArray tail =
        "</ProcessXmlRequestResult></ProcessXmlRequestResponse></soap:Body></soap:Envelope>";
    return tail;
}

QByteArray Fault(const QString& message, bool client)
{
    QByteArray f =
        R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
        R"(<soap:Body><soap:Fault><faultcode>)";
    f += client ? "soap:Client" : "soap:Server";
    f += "</faultcode><faultstring>";
    // A message can quote request text, as ReadRequest's unknown action fault does, so it must not
    // reach the envelope raw.
    AppendEscaped(f, message.toUtf8());
    f += "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    return f;
}

void AppendEscaped(QByteArray& out, const QByteArray& utf8)
{
    // The extra eighth is only a guess at the growth from escaping; append still enlarges the
    // buffer when more is needed.
    out.reserve(out.size() + utf8.size() + utf8.size() / 8);
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char* rep = nullptr;
        switch (*p) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        // XML parsers turn a literal carriage return into a line feed, so only a character
        // reference brings it through unchanged.
        case '\r':
            rep = "&#13;";
            break;
        default:
            // An ordinary byte only lengthens the pending run. For a<b the run "a" is copied at
            // the bracket, then the entity, and "b" is left for the append after the loop. Bytes
            // of multi-byte UTF-8 characters never equal these ASCII characters, so none is split.
            continue;
        }
        out.append(run, p - run);
        out.append(rep);
        run = p + 1;
    }
    out.append(run, end - run);
}

} // namespace Tavlo::Service::Soap
