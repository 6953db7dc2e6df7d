#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// One "Content" element: the screen to show.
class ContentViewResponse : public TransferData
{
public:
    ContentViewResponse() : TransferData(QStringLiteral("ContentViewResponse")) {}
    QString ClassName() const override { return QStringLiteral("ContentViewResponse"); }

    // A deep copy of the first "Content" child (made lazily); an empty handle when there is none.
    Util::XmlElement ContentXML() const;
    void SetContentXML(const Util::XmlElement& content) { Element().AppendCopy(content); }
};

} // namespace Tavlo::ServiceAccess
