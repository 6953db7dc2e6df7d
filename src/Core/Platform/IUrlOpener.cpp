/*
 * Checks an address against the Util::UrlSchemes rules in Open before the subclass's OpenAllowed
 * sees it; Tel and Mailto build addresses that can be passed to Open.
 */
#include "IUrlOpener.h"

#include "Util/Trace.h"
#include "Util/UrlSchemes.h"

namespace Tavlo::Core::Platform {

namespace {
// With mailto, the text "a?cc=b" yields no query: its "?" is written as %3F in the encoded
// address.
QUrl WithPath(const QString& scheme, const QString& path)
{
    QUrl url;
    url.setScheme(scheme);
    // Decoded: every "%", "?" and "#" of the text is a character of the path, not URL syntax.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}
} // namespace

const QStringList& IUrlOpener::AllowedSchemes()
{
    return Util::UrlSchemes::AllowedOutside();
}

bool IUrlOpener::IsWebPage(const QUrl& url)
{
    return Util::UrlSchemes::IsWebPage(url);
}

bool IUrlOpener::IsAllowedOutside(const QUrl& url)
{
    return Util::UrlSchemes::IsAllowedOutside(url);
}

QUrl IUrlOpener::Tel(const QString& number)
{
    return WithPath(QStringLiteral("tel"), number);
}

QUrl IUrlOpener::Mailto(const QString& address)
{
    return WithPath(QStringLiteral("mailto"), address);
}

bool IUrlOpener::Open(const QUrl& url)
{
    if (!IsAllowedOutside(url)) {
        Util::Trace::Write(QStringLiteral("UrlOpener: refused ") +
                           url.toString(QUrl::FullyEncoded).left(200));
        Refused(url);
        return false;
    }
    // False from here means an allowed address that the subclass did not open, so Refused is not
    // called for it.
    return OpenAllowed(url);
}

} // namespace Tavlo::Core::Platform
