/*
 * Boils a WSDL down to the few names one document/literal call needs. Read finds the port type
 * with the operation and its SOAP 1.1 binding, takes the action from the binding and the address
 * from a service port bound to it, then lets Reader follow the input and output messages into the
 * schema for the wrapper and member names. Elements are matched by namespace and local name,
 * whatever prefix the document uses. A missed lookup returns a null node, which can be searched
 * again, so a broken chain is noticed at its end.
 */
#include "WsdlReader.h"

#include <cstring>
#include <pugixml.hpp>

namespace Tavlo::ServiceAccess {

namespace {
const char* const WSDL_NS = "http://schemas.xmlsoap.org/wsdl/";
const char* const SOAP11_BINDING_NS = "http://schemas.xmlsoap.org/wsdl/soap/";
const char* const XSD_NS = "http://www.w3.org/2001/XMLSchema";

const char* localName(const char* qname)
{
    const char* colon = std::strchr(qname, ':');
    return colon ? colon + 1 : qname;
}

std::string prefixOf(const char* qname)
{
    const char* colon = std::strchr(qname, ':');
    return colon ? std::string(qname, colon) : std::string();
}

// The namespace bound to a prefix ("" = default namespace) in scope at node.
std::string namespaceFor(pugi::xml_node node, const std::string& prefix)
{
    const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    // The nearest declaration wins, as in XML: the search starts at the node itself and climbs. An
    // undeclared prefix yields an empty string.
    for (pugi::xml_node n = node; n; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    return {};
}

std::string namespaceOf(pugi::xml_node element)
{
    return namespaceFor(element, prefixOf(element.name()));
}

bool is(pugi::xml_node n, const char* ns, const char* local)
{
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0 &&
           namespaceOf(n) == ns;
}

// Without nameAttr the first element of that kind is taken; with it, the name attribute must match
// too.
pugi::xml_node childNamed(pugi::xml_node parent, const char* ns, const char* local,
                          const char* nameAttr = nullptr)
{
    for (pugi::xml_node c : parent.children())
        if (is(c, ns, local) && (!nameAttr || std::strcmp(c.attribute("name").value(), nameAttr) == 0))
            return c;
    return {};
}

struct Member
{
    std::string wrapperNs, wrapper, member;
    bool qualified = true;
};

class Reader
{
public:
    explicit Reader(pugi::xml_node root) : _Root(root) {}
    QString error;

    // message QName -> wrapper element -> its first sequence member.
    std::optional<Member> WrappedMember(pugi::xml_node at, const char* messageQName)
    {
        // Only the local part of the message name is compared: tns:CallIn finds the message named
        // CallIn, whatever tns is bound to.
        pugi::xml_node message = childNamed(_Root, WSDL_NS, "message", localName(messageQName));
        pugi::xml_node part = childNamed(message, WSDL_NS, "part");
        // pugixml returns an empty string for a missing attribute, never a null pointer, so
        // testing the first character covers both an absent and an empty value.
        const char* elementQName = part.attribute("element").value();
        if (!*elementQName) {
            error =
                QStringLiteral("WSDL: message %1 has no element part").arg(QString::fromUtf8(messageQName));
            return std::nullopt;
        }
        Member m;
        // The prefix is resolved from the part, where the name is written, as a declaration there
        // may differ from the root's.
        m.wrapperNs = namespaceFor(part, prefixOf(elementQName));
        m.wrapper = localName(elementQName);
        pugi::xml_node schema = SchemaFor(m.wrapperNs);
        pugi::xml_node element = childNamed(schema, XSD_NS, "element", m.wrapper.c_str());
        pugi::xml_node type = childNamed(element, XSD_NS, "complexType");
        // A type written inside the element is preferred; otherwise the type named by the
        // attribute is looked up in the same schema.
        if (!type && element.attribute("type"))
            type = childNamed(schema, XSD_NS, "complexType", localName(element.attribute("type").value()));
        pugi::xml_node sequence = childNamed(type, XSD_NS, "sequence");
        pugi::xml_node member = childNamed(sequence, XSD_NS, "element");
        if (!member || !member.attribute("name")) {
            error = QStringLiteral("WSDL: element %1 has no member").arg(QString::fromStdString(m.wrapper));
            return std::nullopt;
        }
        m.member = member.attribute("name").value();
        const char* form = member.attribute("form").value();
        // The member's own form decides first, then the schema's default. With neither, both read
        // as empty and the member is unqualified, which is also the XSD default.
        m.qualified = *form ? std::strcmp(form, "qualified") == 0
                            : std::strcmp(schema.attribute("elementFormDefault").value(), "qualified") == 0;
        return m;
    }

    pugi::xml_node SchemaFor(const std::string& ns)
    {
        pugi::xml_node types = childNamed(_Root, WSDL_NS, "types");
        for (pugi::xml_node s : types.children())
            if (is(s, XSD_NS, "schema") && ns == s.attribute("targetNamespace").value()) return s;
        return {};
    }

private:
    pugi::xml_node _Root;
};
} // namespace

std::optional<SoapOperation> WsdlReader::Read(const QByteArray& wsdl, const QString& operation,
                                              const QUrl& baseUrl, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return std::nullopt;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(wsdl.constData(), size_t(wsdl.size()));
    if (!parsed)
        return fail(QStringLiteral("WSDL: %1 at offset %2")
                        .arg(QString::fromUtf8(parsed.description()))
                        .arg(parsed.offset));
    pugi::xml_node root = doc.document_element();
    if (!is(root, WSDL_NS, "definitions")) return fail(QStringLiteral("WSDL: no definitions element"));
    const QByteArray op = operation.toUtf8();

    // The port type that has the operation, and the SOAP 1.1 binding of that port type.
    pugi::xml_node portType, portOperation, binding, bindingOperation;
    for (pugi::xml_node pt : root.children()) {
        if (!is(pt, WSDL_NS, "portType")) continue;
        pugi::xml_node o = childNamed(pt, WSDL_NS, "operation", op.constData());
        if (!o) continue;
        for (pugi::xml_node b : root.children()) {
            // A binding counts when its type names this port type and it holds a binding element
            // of the SOAP 1.1 namespace. SOAP 1.2 and HTTP bindings use other namespaces and are
            // passed over.
            if (!is(b, WSDL_NS, "binding") ||
                std::strcmp(localName(b.attribute("type").value()), pt.attribute("name").value()) != 0 ||
                !childNamed(b, SOAP11_BINDING_NS, "binding"))
                continue;
            if (pugi::xml_node bo = childNamed(b, WSDL_NS, "operation", op.constData())) {
                // All four are set together, so a non-null binding vouches for the others.
                portType = pt, portOperation = o, binding = b, bindingOperation = bo;
                break;
            }
        }
        if (binding) break;
    }
    if (!binding) return fail(QStringLiteral("WSDL: no SOAP 1.1 binding of operation %1").arg(operation));

    SoapOperation result;
    result.SoapAction = QString::fromUtf8(
        childNamed(bindingOperation, SOAP11_BINDING_NS, "operation").attribute("soapAction").value());

    for (pugi::xml_node service : root.children()) {
        if (!is(service, WSDL_NS, "service")) continue;
        for (pugi::xml_node port : service.children()) {
            if (!is(port, WSDL_NS, "port") || std::strcmp(localName(port.attribute("binding").value()),
                                                          binding.attribute("name").value()) != 0)
                continue;
            pugi::xml_node address = childNamed(port, SOAP11_BINDING_NS, "address");
            // A relative location is resolved against the address the WSDL came from: api/call
            // with a base path of /svc/main.wsdl gives /svc/api/call. With several matching ports
            // the last one stays.
            if (address)
                result.Endpoint =
                    baseUrl.resolved(QUrl(QString::fromUtf8(address.attribute("location").value())));
        }
    }
    if (!result.Endpoint.isValid() || result.Endpoint.isEmpty())
        return fail(QStringLiteral("WSDL: no SOAP 1.1 address for operation %1").arg(operation));

    Reader reader(root);
    auto input = reader.WrappedMember(
        portOperation, childNamed(portOperation, WSDL_NS, "input").attribute("message").value());
    if (!input) return fail(reader.error);
    auto output = reader.WrappedMember(
        portOperation, childNamed(portOperation, WSDL_NS, "output").attribute("message").value());
    if (!output) return fail(reader.error);
    result.RequestNamespace = QString::fromStdString(input->wrapperNs);
    result.RequestElement = QString::fromStdString(input->wrapper);
    result.ParameterElement = QString::fromStdString(input->member);
    result.ParameterQualified = input->qualified;
    // The output's namespace and qualification are not passed on, since ReadResult looks for the
    // result by local name alone.
    result.ResponseElement = QString::fromStdString(output->wrapper);
    result.ResultElement = QString::fromStdString(output->member);
    return result;
}

} // namespace Tavlo::ServiceAccess
