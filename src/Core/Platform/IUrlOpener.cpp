#include "IUrlOpener.h"

#include "Util/Trace.h"
#include "Util/UrlSchemes.h"

namespace Tavlo::Core::Platform {

namespace {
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
    // A telephone-subscriber: an optional "+", digits, "*" and "#", with "-" as the only visual
    // separator (blanks, dots, slashes and brackets become one). The trunk "(0)" after a country
    // code is not dialled from abroad, so it goes; anything else (letters, ...) is no digit.
    QString digits = number.trimmed();
    const bool global = digits.startsWith(u'+');
    if (global) digits.replace(QStringLiteral("(0)"), QStringLiteral(" "));
    QString subscriber = global ? QStringLiteral("+") : QString();
    const qsizetype start = subscriber.size();
    bool separator = false;
    for (const QChar c : digits) {
        if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#') {
            if (separator && subscriber.size() > start) subscriber += u'-';
            separator = false;
            subscriber += c;
        } else if (c.isSpace() || QStringView(u"-./()").contains(c)) {
            separator = true;
        }
    }
    return WithPath(QStringLiteral("tel"), subscriber);
}

QUrl IUrlOpener::Mailto(const QString& address)
{
    // The address is the part before any header; what mail syntax reserves in it is percent-
    // encoded ("&", "=", ";", "?", "#", "%", "/", brackets), and so is every "@" but the one before
    // the domain, so a mail program reads back exactly this address.
    static const QByteArray keep = QByteArrayLiteral("!$'()*+,:");
    const qsizetype at = address.lastIndexOf(u'@');
    const QByteArray local = (at < 0 ? address : address.left(at)).toUtf8().toPercentEncoding(keep);
    QByteArray encoded = QByteArrayLiteral("mailto:") + local;
    if (at >= 0) encoded += '@' + address.mid(at + 1).toUtf8().toPercentEncoding(keep);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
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
