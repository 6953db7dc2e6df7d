#pragma once
// The addresses of the two networks, deployment settings read from the environment. An address is
// taken only over https, or over http to 127.0.0.1 (the local stand-ins); anything else counts as
// not configured, so no token or post ever goes elsewhere.
//
//   TAVLO_FACEBOOK_AUTHORIZE_URL   sign-in page (OAuth 2 authorisation endpoint)
//   TAVLO_FACEBOOK_TOKEN_URL       token endpoint
//   TAVLO_FACEBOOK_GRAPH_URL       base of the Graph paths; the post goes to <base>/feed
//   TAVLO_FACEBOOK_REDIRECT_URL    where the sign-in page sends the code (default: <authorize
//   origin>/login_success) TAVLO_TWITTER_API_URL          base of /1/statuses/update.xml and, unless set
//   apart, of /oauth/... TAVLO_TWITTER_OAUTH_URL        base of /oauth/request_token, /oauth/authorize,
//   /oauth/access_token
#include <QUrl>

namespace Tavlo::Viewer {

class SocialEndpoints
{
public:
    static bool IsAllowed(const QUrl& url);
    // The variable's address when it is allowed, else an empty one.
    static QUrl FromEnvironment(const char* variable);
    // base + "/" + path, whatever slashes either side has.
    static QUrl Join(const QUrl& base, const QString& path);
};

struct FacebookEndpoints
{
    QUrl Authorize, Token, Feed, Redirect;
    bool IsComplete() const
    {
        return !Authorize.isEmpty() && !Token.isEmpty() && !Feed.isEmpty() && !Redirect.isEmpty();
    }
    static FacebookEndpoints FromEnvironment();
};

struct TwitterEndpoints
{
    QUrl RequestToken, Authorize, AccessToken, StatusUpdate;
    bool IsComplete() const { return !RequestToken.isEmpty() && !StatusUpdate.isEmpty(); }
    static TwitterEndpoints FromEnvironment();
};

} // namespace Tavlo::Viewer
