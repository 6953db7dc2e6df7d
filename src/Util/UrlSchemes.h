#pragma once
// Which addresses the app hands to the system (the browser, the dialler, the mail program, a map, a
// store): the one allow-list, read by the app's URL opener and by the service's folder check, which
// warns about links a device would refuse.
#include <QStringList>
#include <QUrl>

namespace Tavlo::Util::UrlSchemes {

// The schemes that may leave the app, in lower case.
const QStringList& AllowedOutside();
// An http or https address with a host: a page the in-app web view may load.
bool IsWebPage(const QUrl& url);
// The scheme is on the allow-list (scheme letters in any case); http and https need a host.
bool IsAllowedOutside(const QUrl& url);

} // namespace Tavlo::Util::UrlSchemes
