/*
 * Converts a batch between XML and records. Reading asks TransferDataRegistry for a record per
 * child element and hands it that child; writing either copies the records' elements into a new
 * element or prints them straight to UTF-8 text.
 */
#include "TransferDataList.h"

#include "TransferDataRegistry.h"
#include "Util/Trace.h"

namespace Tavlo::ServiceAccess {

TransferDataList::TransferDataList(const Util::XmlElement& answer)
{
    for (pugi::xml_node n = answer.Node().first_child(); n; n = n.next_sibling()) {
        // Only elements carry a name; text nodes fall through to the trace with an empty one.
        TransferDataPtr record =
            n.type() == pugi::node_element ? TransferDataRegistry::CreateByElementName(n.name()) : nullptr;
        if (!record) {
            Util::Trace::Write(NotFoundTrace + TransferData::QualifiedNamePrefix +
                               QString::fromUtf8(n.name()));
            continue;
        }
        record->FromXML(answer.Wrap(n));
        _Records.push_back(std::move(record));
    }
}

Util::XmlElement TransferDataList::toXml() const
{
    Util::XmlElement data = Util::XmlElement::Create("Data");
    for (const TransferDataPtr& r : _Records)
        data.AppendCopy(r->ToXML());
    return data;
}

namespace {
// pugixml delivers its output through write() in pieces; each is appended, so what the buffer
// already holds stays in front.
struct AppendWriter : pugi::xml_writer
{
    explicit AppendWriter(QByteArray& out) : out(out) {}
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray& out;
};
} // namespace

QByteArray TransferDataList::ToUtf8() const
{
    // An element without children prints in the self-closing form, so the empty batch needs its
    // own text.
    if (_Records.empty()) return QByteArrayLiteral("<Data/>");
    QByteArray out;
    out.reserve(512);
    out.append("<Data>");
    AppendWriter writer(out);
    // ToXML() makes the element of a record that has none yet, so a record with nothing set is
    // still written.
    for (const TransferDataPtr& r : _Records)
        r->ToXML().Node().print(writer, "", Util::XmlElement::WriteOptions, pugi::encoding_utf8);
    out.append("</Data>");
    return out;
}

} // namespace Tavlo::ServiceAccess
