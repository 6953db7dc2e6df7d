/*
 * Splits addresses into web pages and the rest: Load checks what the app asks for, StartsLoading
 * what a page leads to, and both end non-web addresses at the shared UrlOpener.
 */
#include "INativeWebView.h"

#include "Services.h"
#include "Util/Trace.h"

namespace Tavlo::Core::Platform {

void INativeWebView::Load(const QUrl& url)
{
    _PageDrawn = false;
    if (!IUrlOpener::IsWebPage(url)) {
        StartsLoading(url);
        return;
    }
    LoadPage(url);
}

bool INativeWebView::StartsLoading(const QUrl& url)
{
    if (IUrlOpener::IsWebPage(url)) {
        _PageDrawn = false;
        emit locationChanging(url);
        return true;
    }
    Util::Trace::Write(QStringLiteral("WebView: not a web page, handed outside: ") +
                       url.toString(QUrl::FullyEncoded).left(200));
    Services::Instance().UrlOpener().Open(url);
    emit handedOutside(url);
    return false;
}

void INativeWebView::PageDrawn()
{
    // Set before the signal, so a slot asking IsPageDrawn already gets true.
    _PageDrawn = true;
    emit pageDrawn();
}

} // namespace Tavlo::Core::Platform
