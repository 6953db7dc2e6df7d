/*
 * Routes a tapped address either to the content event handler, wrapped as a small XML content, or
 * to the platform's URL opener. The tap adjusts the stored address through WebUtil and passes it
 * to the static OpenAddress, which needs no WebLink object. Padding and address are plain values
 * that signal on change.
 */
#include "WebLink.h"

#include "BL/AppStringTableManager.h"
#include "Core/Platform/Services.h"
#include "MessageBox.h"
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
    // An object that is not a handler casts to null, and links then open outside the app.
    _ContentEventHandler = dynamic_cast<IContentEventHandler*>(handler);
}

Util::XmlElement WebLink::WebContent(const QString& url)
{
    Util::XmlElement content = Util::XmlElement::Create(CONTENT_ELEMENT);
    // AppendChild hands back the new child, so the text lands in the innermost element while
    // content stays the root.
    content.AppendChild(WEB_ELEMENT.data()).AppendChild(URL_ELEMENT.data()).SetText(url);
    return content;
}

void WebLink::HandleLabelLinkClick()
{
    OpenAddress(Util::WebUtil::AddHtmlToUrl(_WebUrl), _ContentEventHandler);
}

void WebLink::OpenAddress(const QString& address, IContentEventHandler* handler)
{
    // Runs from a tap: a fault of the handler must not reach the event loop.
    try {
        const QString scheme = QUrl(address).scheme().toLower();
        const bool web = scheme == u"http" || scheme == u"https";
        if (!handler || !web) {
            // A browser window, the dialler or the mail program outside the app.
            OpenOutside(QUrl(address));
            return;
        }
        handler->SubContentSelected(WebContent(address));
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("WebLink: ") + QString::fromUtf8(e.what()));
    }
}

bool WebLink::OpenOutside(const QUrl& url)
{
    if (Core::Platform::Services::Instance().UrlOpener().Open(url)) return true;
    (new MessageBox)
        ->Show(BL::AppStringTableManager::Instance().ReadNonBlank(CANNOT_OPEN_KEY),
               MessageBox::BUTTON_OK);
    // The guest has already been told by the message box, so OpenAddress can ignore this result.
    return false;
}

} // namespace Tavlo::Viewer
