#include "LinkButtonControl.h"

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
    WebLink::OpenOutside(QUrl(url));
}

std::optional<QList<ContentControl::NavigationTap>> LinkButtonControl::NavigationTaps() const
{
    if (!isNavigationEnabled()) return std::nullopt;
    // Id 0, as no content is named; the inherited PerformNavigationTap still ends in this class's
    // ButtonClick.
    return QList<NavigationTap>{{0, true, -1}};
}

} // namespace Tavlo::Viewer
