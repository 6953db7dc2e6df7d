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

} // namespace Tavlo::ServiceAccess
