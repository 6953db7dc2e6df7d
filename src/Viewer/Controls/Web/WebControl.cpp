#include "WebControl.h"

namespace Tavlo::Viewer {

WebControl::WebControl(QQuickItem* parent) : ContentControl(parent)
{
    SetFitHeightToContainer(true);
}

void WebControl::InitializeControl()
{
    const Util::XmlElement url = ContentElement().FirstChild(URL_ELEMENT.data());
    if (url.IsNull()) return;
    _WebURL = OwnText(url);
    emit webURLChanged();
}

} // namespace Tavlo::Viewer
