#pragma once
// TransferDataList: the batch, an ordered list of records. Written as a "Data" element; read back
// from an answer element, one record per child whose name is a record kind.
#include "Transfer/TransferData.h"

#include <vector>

namespace Tavlo::ServiceAccess {

class TransferDataList
{
public:
    TransferDataList() = default;
    // Reads the answer's children in document order; children that are no record kind (text
    // nodes included) are skipped with a trace line.
    explicit TransferDataList(const Util::XmlElement& answer);

    void Append(TransferDataPtr record) { _Records.push_back(std::move(record)); }
    int Count() const { return int(_Records.size()); }
    const TransferDataPtr& At(int i) const { return _Records.at(size_t(i)); }
    auto begin() const { return _Records.begin(); }
    auto end() const { return _Records.end(); }

    // A new "Data" element holding copies of the records' elements in list order.
    Util::XmlElement toXml() const;
    // The same batch as text (the bytes toXml().ToUtf8() gives), each record's element written
    // straight into one buffer without copying it first.
    QByteArray ToUtf8() const;

    static inline const QString NotFoundTrace =
        QStringLiteral("TransferDataList: TransferData definition not found: ");

private:
    std::vector<TransferDataPtr> _Records;
};

} // namespace Tavlo::ServiceAccess
