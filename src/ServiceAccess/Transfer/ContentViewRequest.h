#pragma once
#include "TransferData.h"

#include <vector>

namespace Tavlo::ServiceAccess {

// Asks for one content (the start content when no id is set), with request parameters as children.
class ContentViewRequest : public TransferData
{
public:
    ContentViewRequest() : TransferData(QStringLiteral("ContentViewRequest")) {}
    QString ClassName() const override { return QStringLiteral("ContentViewRequest"); }

    bool HasContentId() const { return HasAttribute("ContentId"); }
    double ContentId() const { return NumberAttribute("ContentId"); }
    void SetContentId(double id) { SetNumberAttribute("ContentId", id); }
    bool HasLanguageId() const { return HasAttribute("LanguageId"); }
    double LanguageId() const { return NumberAttribute("LanguageId"); }
    void SetLanguageId(double id) { SetNumberAttribute("LanguageId", id); }
    // Appends a copy of the parameter element (such as "GPS").
    void AddParameterXML(const Util::XmlElement& parameter) { Element().AppendCopy(parameter); }
    std::vector<Util::XmlElement> Parameters() const { return _XML.Children(); }
};

} // namespace Tavlo::ServiceAccess
