/*
 * Opens a button's link on click: addresses starting with PROTOCOL_HTTP go to the content handler
 * as web content, and others, or all when no handler is set, go to the platform's opener.
 */
#include "LinkButtonControl.h"

#include "Core/Platform/Services.h"
#include "Viewer/Component/WebLink.h"

namespace Tavlo::Viewer {

void LinkButtonControl::ButtonClick()
{
    const Util::XmlElement& element = ContentElement();
    if (!element.HasAttribute("url")) return;
    const QString url = element.Attribute("url");
    // Case-sensitive on purpose: "HTTP://" and "https://" leave the app.
    if (url.startsWith(PROTOCOL_HTTP) && ContentEventHandler()) {
        ContentEventHandler()->SubContentSelected(WebLink::WebContent(url));
        return;
    }
    Core::Platform::Services::Instance().UrlOpener().Open(QUrl(url));
}

} // namespace Tavlo::Viewer
