/*
 * Web addresses are judged by IsWebPage, the rest by looking up their lower-cased scheme in one
 * list built on first use.
 */
#include "UrlSchemes.h"

namespace Tavlo::Util::UrlSchemes {

const QStringList& AllowedOutside()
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

bool IsWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool IsAllowedOutside(const QUrl& url)
{
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // The list holds http and https too, so without this branch "http:page", which has no host,
    // would pass.
    if (scheme == u"http" || scheme == u"https") return IsWebPage(url);
    // A relative address has an empty scheme and is refused.
    return AllowedOutside().contains(scheme);
}

} // namespace Tavlo::Util::UrlSchemes
