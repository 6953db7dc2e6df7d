/*
 * Routes each address either to the subclass's LoadPage or, through HandOutside, to the UrlOpener
 * service, and keeps _PageDrawn in step with loads begun and pages drawn.
 */
#include "INativeWebView.h"

#include "Services.h"
#include "Util/Trace.h"

namespace Tavlo::Core::Platform {

void INativeWebView::Load(const QUrl& url)
{
    _PageDrawn = false;
    if (IUrlOpener::IsWebPage(url)) {
        LoadPage(url);
        return;
    }
    // No page to show: an address the device cannot open is a failed load, not a wait.
    if (!HandOutside(url)) emit error(QStringLiteral("cannot be opened: ") + url.scheme());
}

bool INativeWebView::StartsLoading(const QUrl& url)
{
    if (IUrlOpener::IsWebPage(url)) {
        // Cleared before the signal, so a slot asking IsPageDrawn already gets false.
        _PageDrawn = false;
        emit locationChanging(url);
        return true;
    }
    // The result is dropped: unlike in Load, a refused link raises no error.
    HandOutside(url);
    return false;
}

bool INativeWebView::HandOutside(const QUrl& url)
{
    Util::Trace::Write(QStringLiteral("WebView: not a web page, handed outside: ") +
                       url.toString(QUrl::FullyEncoded).left(200));
    const bool opened = Services::Instance().UrlOpener().Open(url);
    emit handedOutside(url);
    return opened;
}

void INativeWebView::PageDrawn()
{
    _PageDrawn = true;
    emit pageDrawn();
}

} // namespace Tavlo::Core::Platform
