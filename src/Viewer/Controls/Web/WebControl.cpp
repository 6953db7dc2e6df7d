/*
 * Takes the page address from the content element and supplies the explanatory line shown with it.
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
    // Looked up on every read; an empty result selects the built-in sentence.
    const QString text = BL::AppStringTableManager::Instance().ReadString(QString(INFO_TEXT_KEY));
    return text.isEmpty() ? QStringLiteral("Diese Seite kann hier nicht angezeigt werden. Über den Link "
                                           "öffnet sie sich im Browser.")
                          : text;
}

void WebControl::InitializeControl()
{
    const Util::XmlElement url = ContentElement().FirstChild(URL_ELEMENT.data());
    // Without the child element the address stays empty and no signal is sent.
    if (url.IsNull()) return;
    _WebURL = OwnText(url);
    emit webURLChanged();
}

} // namespace Tavlo::Viewer
