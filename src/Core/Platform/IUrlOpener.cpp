/*
 * Decides which addresses may leave the app and builds those that need exact text. Open asks
 * IsAllowedOutside, which tests the scheme against one fixed list, and then calls one of two hooks
 * of the subclass: OpenAllowed or Refused.
 */
#include "IUrlOpener.h"

#include "Util/Trace.h"

namespace Tavlo::Core::Platform {

namespace {
// Tel("12#3") keeps "12#3" as its path and is written out as "tel:12%233", so no fragment is split
// off.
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
    // The web, the dialler, messages, mail, maps and the two stores' own schemes.
    static const QStringList schemes = {
        QStringLiteral("http"),   QStringLiteral("https"),     QStringLiteral("mailto"),
        QStringLiteral("tel"),    QStringLiteral("sms"),       QStringLiteral("geo"),
        QStringLiteral("market"), QStringLiteral("itms-apps"), QStringLiteral("itms-appss"),
        QStringLiteral("itms"),   QStringLiteral("itmss"),
    };
    return schemes;
}

bool IUrlOpener::IsWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool IUrlOpener::IsAllowedOutside(const QUrl& url)
{
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return IsWebPage(url);
    return AllowedSchemes().contains(scheme);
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
    return OpenAllowed(url);
}

} // namespace Tavlo::Core::Platform
