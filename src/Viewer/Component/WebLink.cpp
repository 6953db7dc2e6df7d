#include "WebLink.h"

#include "Core/Platform/Services.h"
#include "Util/Trace.h"
#include "Util/WebUtil.h"
#include "Util/Xml.h"

namespace Tavlo::Viewer {

WebLink::WebLink(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
}

void WebLink::SetWebUrl(const QString& url)
{
    if (_WebUrl == url) return;
    _WebUrl = url;
    emit webUrlChanged();
}

void WebLink::setPaddingTop(double padding)
{
    if (_PaddingTop == padding) return;
    _PaddingTop = padding;
    emit paddingChanged();
}

void WebLink::setPaddingBottom(double padding)
{
    if (_PaddingBottom == padding) return;
    _PaddingBottom = padding;
    emit paddingChanged();
}

void WebLink::setContentEventHandlerObject(QObject* handler)
{
    _ContentEventHandler = dynamic_cast<IContentEventHandler*>(handler);
}

Util::XmlElement WebLink::WebContent(const QString& url)
{
    Util::XmlElement content = Util::XmlElement::Create(CONTENT_ELEMENT);
    content.AppendChild(WEB_ELEMENT.data()).AppendChild(URL_ELEMENT.data()).SetText(url);
    return content;
}

void WebLink::HandleLabelLinkClick()
{
    // Runs from a tap: a fault of the handler must not reach the event loop.
    try {
        const QString address = Util::WebUtil::AddHtmlToUrl(_WebUrl);
        if (!_ContentEventHandler) {
            // A new browser window outside the app.
            Core::Platform::Services::Instance().UrlOpener().Open(QUrl(address));
            return;
        }
        _ContentEventHandler->SubContentSelected(WebContent(address));
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("WebLink: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace Tavlo::Viewer
