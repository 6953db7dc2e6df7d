#include "WebUtil.h"

namespace Tavlo::Util {

namespace {
const QString HttpPrefix = QStringLiteral("http://");
const QString HttpsPrefix = QStringLiteral("https://");

bool HasSchemeAndMore(const QString& address, const QString& scheme)
{
    // The size test must be strict so that a bare scheme does not count.
    return address.size() > scheme.size() && address.startsWith(scheme, Qt::CaseInsensitive);
}
} // namespace

QString WebUtil::AddHtmlToUrl(const QString& address)
{
    if (HasSchemeAndMore(address, HttpPrefix) || HasSchemeAndMore(address, HttpsPrefix)) return address;
    return HttpPrefix + address;
}

} // namespace Tavlo::Util
