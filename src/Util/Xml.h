#pragma once
// XmlElement: the one XML handle of the app and the service, a thin value type over pugixml.
// A handle shares ownership of its document, so records can take an element "without copying"
// (FromXML/ToXML) and keep it alive. An empty handle is safe: reads give empty values.
//
// Copies come in two kinds with the same meaning: DeepCopy copies the nodes at once; LazyCopy
// shares them with the original until either tree is written through a handle, and only then
// copies (copy on write). Until that moment a lazy copy costs two reference counts.
#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace Tavlo::Util {

struct XmlLazyCopy;

// The text a document was parsed from in place; a base of its own, so that it outlives the nodes.
struct XmlSourceText
{
    QByteArray _Source;
};

// A pugixml document that knows the lazy copies taken of its trees, so that writing to it can
// hand them their own nodes first.
class XmlDocument : private XmlSourceText, public pugi::xml_document
{
    friend class XmlElement;
    std::vector<std::weak_ptr<XmlLazyCopy>> _LazyCopies;
};

class XmlElement
{
public:
    XmlElement() = default;
    XmlElement(std::shared_ptr<XmlDocument> doc, pugi::xml_node node) : _Doc(std::move(doc)), _Node(node) {}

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
    // The same, parsing in the given text itself (kept by the document) instead of a copy of it.
    static XmlElement Parse(QByteArray&& utf8, QString* error = nullptr);
    static XmlElement Parse(const QString& text, QString* error = nullptr)
    {
        return Parse(text.toUtf8(), error);
    }

    bool IsNull() const { return !N(); }
    explicit operator bool() const { return bool(N()); }
    bool IsElement() const { return N().type() == pugi::node_element; }
    // Element name as written, prefix included; empty for text nodes.
    QString Name() const { return QString::fromUtf8(N().name()); }
    const char* NameUtf8() const { return N().name(); }

    bool HasAttribute(const char* name) const { return bool(N().attribute(name)); }
    // The attribute's text; empty when missing.
    QString Attribute(const char* name) const { return QString::fromUtf8(N().attribute(name).value()); }
    const char* AttributeUtf8(const char* name) const { return N().attribute(name).value(); }
    // Sets an attribute, appending it behind the existing ones when it is new (order is kept).
    void SetAttribute(const char* name, const QString& value);
    void SetAttribute(const char* name, const char* utf8Value);
    void RemoveAttribute(const char* name);
    std::vector<std::pair<QString, QString>> Attributes() const;

    // All child nodes in document order, text nodes included.
    std::vector<XmlElement> ChildNodes() const;
    // Element children only.
    std::vector<XmlElement> Children() const;
    XmlElement FirstChild(const char* name) const { return Wrap(N().child(name)); }
    XmlElement FirstElementChild() const;
    // The parent node; the root of a copy has its document node as parent, like any root.
    XmlElement Parent() const;
    // The concatenated text directly inside this element (its first text/CDATA child).
    QString Text() const { return QString::fromUtf8(N().text().get()); }
    void SetText(const QString& text);

    XmlElement AppendChild(const char* name);
    // Appends a deep copy of another element (of any document) as the last child.
    XmlElement AppendCopy(const XmlElement& other);
    // A deep copy in a new document of its own.
    XmlElement DeepCopy() const;
    // The same meaning as DeepCopy, with the nodes copied only when one of the two trees is written.
    XmlElement LazyCopy() const;

    // Written without indentation, line breaks or declaration.
    QByteArray ToUtf8() const;
    QString ToString() const { return QString::fromUtf8(ToUtf8()); }

    // The node, for reading with pugixml directly; write through the handle, never through this.
    pugi::xml_node Node() const { return N(); }
    std::shared_ptr<pugi::xml_document> Document() const;
    // A handle on another node of the same tree (a node read from this handle's Node()).
    XmlElement Wrap(pugi::xml_node node) const
    {
        if (!node) return {};
        if (_Lazy) return WrapLazy(node);
        return XmlElement(_Doc, node);
    }

    // The same node of the same tree; a copy is never equal to its original.
    bool operator==(const XmlElement& o) const;

    // Content documents nest at most this many elements deep, the root counting as one: the
    // importer refuses a deeper one and the viewer skips an element that goes deeper, so nothing
    // that walks a tree needs more.
    static constexpr int MaxDepth = 64;
    // The first element nested deeper than limit, node counting as one; none when the tree keeps
    // to it. Found without recursion, in time linear in the nodes up to that element.
    static pugi::xml_node TooDeep(const pugi::xml_node& node, int limit = MaxDepth);

    static constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;
    static constexpr unsigned WriteOptions = pugi::format_raw | pugi::format_no_declaration;

private:
    // The node to read: inside a lazy copy that has been written, its own node.
    pugi::xml_node N() const { return _Lazy ? Resolved() : _Node; }
    pugi::xml_node Resolved() const;
    // The node to write: gives this handle nodes of its own first, and hands the lazy copies taken
    // of this tree theirs before it changes.
    pugi::xml_node W();
    XmlElement WrapLazy(pugi::xml_node node) const;

    std::shared_ptr<XmlDocument> _Doc;
    pugi::xml_node _Node;
    // Set on handles into a lazy copy: _Doc and _Node are then the original's.
    std::shared_ptr<XmlLazyCopy> _Lazy;
};

} // namespace Tavlo::Util
