#pragma once
// XmlElement: the one XML handle of the app and the service, a thin value type over pugixml.
// A handle shares ownership of its document, so records can take an element "without copying"
// (FromXML/ToXML) and keep it alive. An empty handle is safe: reads give empty values.
#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace Tavlo::Util {

class XmlElement
{
public:
    XmlElement() = default;
    XmlElement(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
        : _Doc(std::move(doc)), _Node(node) {}

    // A new document holding one empty element of that name.
    static XmlElement Create(const char* name);
    static XmlElement Create(const QString& name) { return Create(name.toUtf8().constData()); }
    // Parses text with whitespace-only text nodes kept; returns the document element, or an empty
    // handle with *error set ("message at offset N") when the text is not well-formed.
    static XmlElement Parse(const char* data, size_t size, QString* error = nullptr);
    static XmlElement Parse(const QByteArray& utf8, QString* error = nullptr)
    {
        return Parse(utf8.constData(), size_t(utf8.size()), error);
    }
    static XmlElement Parse(const QString& text, QString* error = nullptr) { return Parse(text.toUtf8(), error); }

    bool IsNull() const { return !_Node; }
    explicit operator bool() const { return bool(_Node); }
    bool IsElement() const { return _Node.type() == pugi::node_element; }
    // Element name as written, prefix included; empty for text nodes.
    QString Name() const { return QString::fromUtf8(_Node.name()); }
    const char* NameUtf8() const { return _Node.name(); }

    bool HasAttribute(const char* name) const { return bool(_Node.attribute(name)); }
    // The attribute's text; empty when missing.
    QString Attribute(const char* name) const { return QString::fromUtf8(_Node.attribute(name).value()); }
    const char* AttributeUtf8(const char* name) const { return _Node.attribute(name).value(); }
    // Sets an attribute, appending it behind the existing ones when it is new (order is kept).
    void SetAttribute(const char* name, const QString& value);
    void SetAttribute(const char* name, const char* utf8Value);
    void RemoveAttribute(const char* name) { _Node.remove_attribute(name); }
    std::vector<std::pair<QString, QString>> Attributes() const;

    // All child nodes in document order, text nodes included.
    std::vector<XmlElement> ChildNodes() const;
    // Element children only.
    std::vector<XmlElement> Children() const;
    XmlElement FirstChild(const char* name) const { return Wrap(_Node.child(name)); }
    XmlElement FirstElementChild() const;
    XmlElement Parent() const { return Wrap(_Node.parent()); }
    // The concatenated text directly inside this element (its first text/CDATA child).
    QString Text() const { return QString::fromUtf8(_Node.text().get()); }
    void SetText(const QString& text);

    XmlElement AppendChild(const char* name) { return Wrap(_Node.append_child(name)); }
    // Appends a deep copy of another element (of any document) as the last child.
    XmlElement AppendCopy(const XmlElement& other);
    // A deep copy in a new document of its own.
    XmlElement DeepCopy() const;

    // Written without indentation, line breaks or declaration.
    QByteArray ToUtf8() const;
    QString ToString() const { return QString::fromUtf8(ToUtf8()); }

    pugi::xml_node Node() const { return _Node; }
    const std::shared_ptr<pugi::xml_document>& Document() const { return _Doc; }
    // A handle on another node of the same document.
    XmlElement Wrap(pugi::xml_node node) const { return XmlElement(node ? _Doc : nullptr, node); }

    bool operator==(const XmlElement& o) const { return _Node == o._Node; }

    static constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;
    static constexpr unsigned WriteOptions = pugi::format_raw | pugi::format_no_declaration;

private:
    std::shared_ptr<pugi::xml_document> _Doc;
    pugi::xml_node _Node;
};

} // namespace Tavlo::Util
