/*
 * Refused passes the service address and the target to Downgrades, which reads the environment
 * setting only once both schemes match, so nothing is cached.
 */
#include "Transport.h"

#include "GlobalSettings.h"
#include "Trace.h"

namespace Tavlo::Util::Transport {

bool CleartextAllowed()
{
    return qEnvironmentVariableIntValue("TAVLO_ALLOW_CLEARTEXT") == 1;
}

bool Downgrades(const QUrl& from, const QUrl& to)
{
    return from.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
           to.scheme().compare(u"http", Qt::CaseInsensitive) == 0 && !CleartextAllowed();
}

bool Refused(const QUrl& to, const char* what)
{
    if (!Downgrades(QUrl(GlobalSettings::ServiceWSDL), to)) return false;
    // User info and query can carry credentials, so the trace line omits them.
    Trace::Write(QStringLiteral("Transport: refused a cleartext %1 of an https service: %2")
                     .arg(QLatin1String(what), to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    return true;
}

} // namespace Tavlo::Util::Transport
