#include "Xml.h"

#include <unordered_map>

namespace Tavlo::Util {

// The shared state of one lazy copy: the original tree until either side is written, then the
// copy's own document and, for every original node, its twin (handles taken before the copy was
// made keep pointing at original nodes and are read through that table).
struct XmlLazyCopy
{
    std::shared_ptr<XmlDocument> source;
    pugi::xml_node sourceRoot;
    std::shared_ptr<XmlDocument> copy;
    std::unordered_map<pugi::xml_node_struct*, pugi::xml_node_struct*> twins;

    bool Contains(pugi::xml_node node) const
    {
        for (; node; node = node.parent())
            if (node == sourceRoot) return true;
        return false;
    }

    void Materialize()
    {
        if (copy) return;
        copy = std::make_shared<XmlDocument>();
        const pugi::xml_node root = copy->append_copy(sourceRoot);
        std::vector<std::pair<pugi::xml_node, pugi::xml_node>> stack{{sourceRoot, root}};
        while (!stack.empty()) {
            const auto [s, c] = stack.back();
            stack.pop_back();
            twins.emplace(s.internal_object(), c.internal_object());
            for (pugi::xml_node sc = s.first_child(), cc = c.first_child(); sc && cc;
                 sc = sc.next_sibling(), cc = cc.next_sibling())
                stack.emplace_back(sc, cc);
        }
        source.reset(); // handles into the original keep it alive as long as they need it
    }
};

namespace {
struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// Before a node of this document changes, every lazy copy that shares it gets nodes of its own.
void BeforeWrite(std::vector<std::weak_ptr<XmlLazyCopy>>& lazyCopies, pugi::xml_node node)
{
    std::erase_if(lazyCopies, [node](const std::weak_ptr<XmlLazyCopy>& weak) {
        const std::shared_ptr<XmlLazyCopy> lazy = weak.lock();
        if (!lazy || lazy->copy) return true;
        if (!lazy->Contains(node)) return false;
        lazy->Materialize();
        return true;
    });
}
} // namespace

XmlElement XmlElement::Create(const char* name)
{
    auto doc = std::make_shared<XmlDocument>();
    auto node = doc->append_child(name);
    return XmlElement(std::move(doc), node);
}

namespace {
// The document element of a parsed document, or an empty handle with the reason in *error.
XmlElement ParsedRoot(std::shared_ptr<XmlDocument> doc, const pugi::xml_parse_result& result, QString* error)
{
    if (!result) {
        if (error)
            *error = QStringLiteral("%1 at offset %2")
                         .arg(QString::fromUtf8(result.description()))
                         .arg(result.offset);
        return {};
    }
    pugi::xml_node root = doc->document_element();
    if (!root) {
        if (error) *error = QStringLiteral("No document element");
        return {};
    }
    if (error) error->clear();
    return XmlElement(std::move(doc), root);
}
} // namespace

XmlElement XmlElement::Parse(const char* data, size_t size, QString* error)
{
    auto doc = std::make_shared<XmlDocument>();
    const pugi::xml_parse_result result = doc->load_buffer(data, size, ParseOptions, pugi::encoding_utf8);
    return ParsedRoot(std::move(doc), result, error);
}

XmlElement XmlElement::Parse(QByteArray&& utf8, QString* error)
{
    auto doc = std::make_shared<XmlDocument>();
    doc->_Source = std::move(utf8);
    // data() detaches a shared text first, so the parse never writes into someone else's bytes.
    const pugi::xml_parse_result result = doc->load_buffer_inplace(
        doc->_Source.data(), size_t(doc->_Source.size()), ParseOptions, pugi::encoding_utf8);
    return ParsedRoot(std::move(doc), result, error);
}

pugi::xml_node XmlElement::Resolved() const
{
    if (!_Lazy->copy) return _Node;
    const auto it = _Lazy->twins.find(_Node.internal_object());
    return it == _Lazy->twins.end() ? pugi::xml_node() : pugi::xml_node(it->second);
}

pugi::xml_node XmlElement::W()
{
    if (_Lazy) {
        _Lazy->Materialize();
        _Node = Resolved();
        _Doc = _Node ? _Lazy->copy : nullptr;
        _Lazy.reset();
    }
    if (_Doc && !_Doc->_LazyCopies.empty()) BeforeWrite(_Doc->_LazyCopies, _Node);
    return _Node;
}

XmlElement XmlElement::WrapLazy(pugi::xml_node node) const
{
    if (_Lazy->copy) return XmlElement(_Lazy->copy, node); // read from the copy's own nodes
    XmlElement e(_Doc, node);
    e._Lazy = _Lazy;
    return e;
}

void XmlElement::SetAttribute(const char* name, const QString& value)
{
    SetAttribute(name, value.toUtf8().constData());
}

void XmlElement::SetAttribute(const char* name, const char* utf8Value)
{
    pugi::xml_node node = W();
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(utf8Value);
}

void XmlElement::RemoveAttribute(const char* name)
{
    W().remove_attribute(name);
}

std::vector<std::pair<QString, QString>> XmlElement::Attributes() const
{
    std::vector<std::pair<QString, QString>> out;
    for (pugi::xml_attribute a : N().attributes())
        out.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    return out;
}

std::vector<XmlElement> XmlElement::ChildNodes() const
{
    std::vector<XmlElement> out;
    for (pugi::xml_node n : N().children())
        out.push_back(Wrap(n));
    return out;
}

pugi::xml_node XmlElement::TooDeep(const pugi::xml_node& root, int limit)
{
    int depth = 1;
    pugi::xml_node node = root;
    for (;;) {
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
        } else {
            while (node != root && !node.next_sibling()) {
                node = node.parent();
                --depth;
            }
            if (node == root) return {};
            node = node.next_sibling();
        }
        if (depth > limit && node.type() == pugi::node_element) return node;
    }
}

std::vector<XmlElement> XmlElement::Children() const
{
    std::vector<XmlElement> out;
    for (pugi::xml_node n : N().children())
        if (n.type() == pugi::node_element) out.push_back(Wrap(n));
    return out;
}

XmlElement XmlElement::FirstElementChild() const
{
    for (pugi::xml_node n : N().children())
        if (n.type() == pugi::node_element) return Wrap(n);
    return {};
}

XmlElement XmlElement::Parent() const
{
    // The root of a lazy copy must not lead back into the original's tree.
    if (_Lazy && !_Lazy->copy && _Node == _Lazy->sourceRoot) _Lazy->Materialize();
    return Wrap(N().parent());
}

void XmlElement::SetText(const QString& text)
{
    W().text().set(text.toUtf8().constData());
}

XmlElement XmlElement::AppendChild(const char* name)
{
    return Wrap(W().append_child(name));
}

XmlElement XmlElement::AppendCopy(const XmlElement& other)
{
    const pugi::xml_node source = other.N();
    if (!N() || !source) return {};
    return Wrap(W().append_copy(source));
}

XmlElement XmlElement::DeepCopy() const
{
    const pugi::xml_node node = N();
    if (!node) return {};
    auto doc = std::make_shared<XmlDocument>();
    pugi::xml_node copy = doc->append_copy(node);
    return XmlElement(std::move(doc), copy);
}

XmlElement XmlElement::LazyCopy() const
{
    const pugi::xml_node node = N();
    if (!node) return {};
    std::shared_ptr<XmlDocument> doc = _Lazy && _Lazy->copy ? _Lazy->copy : _Doc;
    auto lazy = std::make_shared<XmlLazyCopy>();
    lazy->source = doc;
    lazy->sourceRoot = node;
    std::erase_if(doc->_LazyCopies, [](const std::weak_ptr<XmlLazyCopy>& w) { return w.expired(); });
    doc->_LazyCopies.push_back(lazy);
    XmlElement e(std::move(doc), node);
    e._Lazy = std::move(lazy);
    return e;
}

QByteArray XmlElement::ToUtf8() const
{
    const pugi::xml_node node = N();
    if (!node) return {};
    ByteWriter w;
    node.print(w, "", WriteOptions, pugi::encoding_utf8);
    return std::move(w.out);
}

std::shared_ptr<pugi::xml_document> XmlElement::Document() const
{
    if (!_Lazy) return _Doc;
    _Lazy->Materialize(); // whoever reads the document as a whole gets the copy's own
    return _Lazy->copy;
}

bool XmlElement::operator==(const XmlElement& o) const
{
    // A lazy copy that has not been written shares its nodes with the original but is not it.
    const auto shared = [](const XmlElement& e) {
        return e._Lazy && !e._Lazy->copy ? e._Lazy.get() : nullptr;
    };
    return N() == o.N() && shared(*this) == shared(o);
}

} // namespace Tavlo::Util
