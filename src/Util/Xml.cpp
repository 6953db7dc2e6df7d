#include "Xml.h"


namespace Tavlo::Util {

namespace {
struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};
} // namespace

XmlElement XmlElement::Create(const char* name)
{
    auto doc = std::make_shared<pugi::xml_document>();
    auto node = doc->append_child(name);
    return XmlElement(std::move(doc), node);
}

XmlElement XmlElement::Parse(const char* data, size_t size, QString* error)
{
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result result = doc->load_buffer(data, size, ParseOptions, pugi::encoding_utf8);
    if (!result) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(result.description())).arg(result.offset);
        return {};
    }
    pugi::xml_node root = doc->document_element();
    if (!root) {
        if (error)
            *error = QStringLiteral("No document element");
        return {};
    }
    if (error)
        error->clear();
    return XmlElement(std::move(doc), root);
}

void XmlElement::SetAttribute(const char* name, const QString& value)
{
    SetAttribute(name, value.toUtf8().constData());
}

void XmlElement::SetAttribute(const char* name, const char* utf8Value)
{
    pugi::xml_attribute a = _Node.attribute(name);
    if (!a)
        a = _Node.append_attribute(name);
    a.set_value(utf8Value);
}

std::vector<std::pair<QString, QString>> XmlElement::Attributes() const
{
    std::vector<std::pair<QString, QString>> out;
    for (pugi::xml_attribute a : _Node.attributes())
        out.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    return out;
}

std::vector<XmlElement> XmlElement::ChildNodes() const
{
    std::vector<XmlElement> out;
    for (pugi::xml_node n : _Node.children())
        out.push_back(Wrap(n));
    return out;
}

std::vector<XmlElement> XmlElement::Children() const
{
    std::vector<XmlElement> out;
    for (pugi::xml_node n : _Node.children())
        if (n.type() == pugi::node_element)
            out.push_back(Wrap(n));
    return out;
}

XmlElement XmlElement::FirstElementChild() const
{
    for (pugi::xml_node n : _Node.children())
        if (n.type() == pugi::node_element)
            return Wrap(n);
    return {};
}

void XmlElement::SetText(const QString& text)
{
    _Node.text().set(text.toUtf8().constData());
}

XmlElement XmlElement::AppendCopy(const XmlElement& other)
{
    if (!_Node || !other._Node)
        return {};
    return Wrap(_Node.append_copy(other._Node));
}

XmlElement XmlElement::DeepCopy() const
{
    if (!_Node)
        return {};
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = doc->append_copy(_Node);
    return XmlElement(std::move(doc), copy);
}

QByteArray XmlElement::ToUtf8() const
{
    if (!_Node)
        return {};
    ByteWriter w;
    _Node.print(w, "", WriteOptions, pugi::encoding_utf8);
    return std::move(w.out);
}

} // namespace Tavlo::Util
