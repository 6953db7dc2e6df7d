#pragma once
// What a control may ask of the screen it lives in: open another content, open a sub-content built
// from an element, or send data to the service. The view container answers all three.
#include "Util/Xml.h"

#include <QStringList>
#include <functional>

namespace Tavlo::Viewer {

class IContentEventHandler
{
public:
    virtual ~IContentEventHandler() = default;
    // Shows the content with that id, from the view cache or after a request that carries the
    // device parameters the keys name.
    virtual void ContentSelected(double contentId, const QStringList& paramKeys = {}) = 0;
    // Shows a screen made of the element's children below the current main content.
    virtual void SubContentSelected(const Util::XmlElement& subContent) = 0;
    // Sends the element for the content on display; the callback later learns, once, whether the
    // service accepted it. A failure without answer leaves it waiting for the user's retry.
    virtual void DataSubmitted(const Util::XmlElement& data, std::function<void(bool)> callback = {}) = 0;
};

} // namespace Tavlo::Viewer
