#pragma once
// Transport: the app never steps down from an encrypted content service to cleartext. When the
// service is reached over https, an address it hands out in plain http (its SOAP endpoint, the
// picture service, pages, map imagery, media) is refused with a trace line. The deployment setting
// TAVLO_ALLOW_CLEARTEXT=1 allows them, for development only.
#include <QString>
#include <QUrl>

namespace Tavlo::Util::Transport {

bool CleartextAllowed();
// True when going from `from` to `to` drops TLS (https to http) and cleartext is not allowed.
bool Downgrades(const QUrl& from, const QUrl& to);
// True, with a trace line naming `what` and the address, when `to` is plain http while the content
// service (GlobalSettings::ServiceWSDL) is https and cleartext is not allowed.
bool Refused(const QUrl& to, const char* what);

} // namespace Tavlo::Util::Transport
