#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// A form's data for the service, wrapped in a "Data" child.
class AppClientDataPostRequest : public TransferData
{
public:
    AppClientDataPostRequest() : TransferData(QStringLiteral("AppClientDataPostRequest")) {}
    QString ClassName() const override { return QStringLiteral("AppClientDataPostRequest"); }

    double ContentId() const { return NumberAttribute("ContentId"); }
    void SetContentId(double id) { SetNumberAttribute("ContentId", id); }
    // Appends a new "Data" child holding a copy of the element.
    void SetData(const Util::XmlElement& data) { Element().AppendChild("Data").AppendCopy(data); }
    // The element inside the first "Data" child.
    Util::XmlElement Data() const { return _XML.FirstChild("Data").FirstElementChild(); }
};

} // namespace Tavlo::ServiceAccess
