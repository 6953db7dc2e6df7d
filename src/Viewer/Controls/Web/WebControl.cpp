/*
 * Copies the address from the element's URL child into a property for the skin and looks up the
 * line shown with it.
 */
#include "WebControl.h"

#include "BL/AppStringTableManager.h"

namespace Tavlo::Viewer {

WebControl::WebControl(QQuickItem* parent) : ContentControl(parent)
{
    SetFitHeightToContainer(true);
}

QString WebControl::infoText() const
{
    return BL::AppStringTableManager::Instance().ReadNonBlank(QString(INFO_TEXT_KEY));
}

void WebControl::InitializeControl()
{
    const Util::XmlElement url = ContentElement().FirstChild(URL_ELEMENT.data());
    // Without that child the address stays empty and nothing is signalled.
    if (url.IsNull()) return;
    _WebURL = OwnText(url);
    emit webURLChanged();
}

} // namespace Tavlo::Viewer
