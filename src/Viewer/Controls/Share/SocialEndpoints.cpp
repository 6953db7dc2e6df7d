/*
 * Reads the network addresses from the environment and builds the request addresses from them. A
 * variable that is unset or refused yields an empty QUrl, and Join hands emptiness on, so a gap in
 * the settings ends up as an empty field that IsComplete can see. Nothing is cached: each call of
 * a FromEnvironment reads the variables again.
 */
#include "SocialEndpoints.h"

#include "Util/Trace.h"

namespace Tavlo::Viewer {

bool SocialEndpoints::IsAllowed(const QUrl& url)
{
    // An address carrying a user name or password is refused even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    return url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

QUrl SocialEndpoints::FromEnvironment(const char* variable)
{
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (text.isEmpty()) return {};
    // Strict mode makes malformed text an invalid URL instead of repairing it, and IsAllowed then
    // refuses it.
    const QUrl url(text, QUrl::StrictMode);
    if (IsAllowed(url)) return url;
    Util::Trace::Write(QStringLiteral("SocialEndpoints: ") + QString::fromLatin1(variable) +
                       QStringLiteral(" is not https (or http to 127.0.0.1) and is ignored"));
    return {};
}

QUrl SocialEndpoints::Join(const QUrl& base, const QString& path)
{
    if (base.isEmpty()) return {};
    QUrl url = base;
    QString joined = base.path();
    // Base path "/v1/" with path "/feed" becomes "/v1" and "feed", joined as "/v1/feed"; an empty
    // base path gives "/feed".
    while (joined.endsWith(u'/'))
        joined.chop(1);
    QString tail = path;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    url.setPath(joined + u'/' + tail);
    return url;
}

FacebookEndpoints FacebookEndpoints::FromEnvironment()
{
    FacebookEndpoints e;
    e.Authorize = SocialEndpoints::FromEnvironment("TAVLO_FACEBOOK_AUTHORIZE_URL");
    e.Token = SocialEndpoints::FromEnvironment("TAVLO_FACEBOOK_TOKEN_URL");
    e.Feed = SocialEndpoints::Join(SocialEndpoints::FromEnvironment("TAVLO_FACEBOOK_GRAPH_URL"),
                                   QStringLiteral("feed"));
    e.Redirect = SocialEndpoints::FromEnvironment("TAVLO_FACEBOOK_REDIRECT_URL");
    // The default applies only when the variable is not set. A value that was set but refused
    // leaves Redirect empty, so the endpoints count as incomplete.
    if (e.Redirect.isEmpty() && !e.Authorize.isEmpty() &&
        qEnvironmentVariableIsEmpty("TAVLO_FACEBOOK_REDIRECT_URL")) {
        e.Redirect = e.Authorize.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        e.Redirect.setPath(QStringLiteral("/login_success"));
    }
    return e;
}

TwitterEndpoints TwitterEndpoints::FromEnvironment()
{
    TwitterEndpoints e;
    const QUrl api = SocialEndpoints::FromEnvironment("TAVLO_TWITTER_API_URL");
    QUrl oauth = api;
    if (!qEnvironmentVariableIsEmpty("TAVLO_TWITTER_OAUTH_URL"))
        oauth = SocialEndpoints::FromEnvironment("TAVLO_TWITTER_OAUTH_URL");
    // All four addresses are filled or none, which is why IsComplete can do with testing two of
    // them.
    if (api.isEmpty() || oauth.isEmpty()) return e;
    e.RequestToken = SocialEndpoints::Join(oauth, QStringLiteral("oauth/request_token"));
    e.Authorize = SocialEndpoints::Join(oauth, QStringLiteral("oauth/authorize"));
    e.AccessToken = SocialEndpoints::Join(oauth, QStringLiteral("oauth/access_token"));
    e.StatusUpdate = SocialEndpoints::Join(api, QStringLiteral("1/statuses/update.xml"));
    return e;
}

} // namespace Tavlo::Viewer
