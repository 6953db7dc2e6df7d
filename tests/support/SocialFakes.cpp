/*
 * Runs a Python script as a child process, reads two base URLs from its standard output and then
 * talks to it over HTTP. Start has to succeed first, since the other calls build on those URLs.
 * Recorded and Control both go through Fetch, which blocks its caller while still running the
 * event loop.
 */
#include "SocialFakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkReply>

SocialFakes::~SocialFakes()
{
    if (_Process.state() == QProcess::NotRunning) return;
    _Process.closeWriteChannel(); // the script ends when its input does
    if (!_Process.waitForFinished(3000)) _Process.kill();
}

bool SocialFakes::Start(const QString& clientId, const QString& consumerKey, const QString& consumerSecret)
{
    _Process.setProgram(QStringLiteral("python3"));
    _Process.setArguments({QStringLiteral(TAVLO_TEST_SUPPORT_DIR "/social_fakes.py"),
                           QStringLiteral("--client-id"), clientId, QStringLiteral("--consumer-key"),
                           consumerKey, QStringLiteral("--consumer-secret"), consumerSecret});
    // Errors of the script show up in the test's own output, while standard output stays reserved
    // for the address lines.
    _Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _Process.start();
    if (!_Process.waitForStarted(5000)) return false;
    QByteArray lines;
    QDeadlineTimer deadline(10000);
    // The two lines may arrive in separate chunks, so output is gathered until both are complete,
    // the script exits or ten seconds pass.
    while (lines.count('\n') < 2 && !deadline.hasExpired() && _Process.state() == QProcess::Running) {
        _Process.waitForReadyRead(int(deadline.remainingTime()));
        lines += _Process.readAllStandardOutput();
    }
    for (const QByteArray& line : lines.split('\n')) {
        if (line.startsWith("oauth2 ")) _OAuth2 = QUrl(QString::fromLatin1(line.mid(7)));
        if (line.startsWith("oauth1 ")) _OAuth1 = QUrl(QString::fromLatin1(line.mid(7)));
    }
    // A line that never came leaves its URL empty, which counts as invalid.
    return _OAuth2.isValid() && _OAuth1.isValid();
}

QUrl SocialFakes::At(const QUrl& base, const QString& pathAndQuery)
{
    return base.resolved(QUrl(pathAndQuery));
}

void SocialFakes::UseForSharing() const
{
    qputenv("TAVLO_FACEBOOK_AUTHORIZE_URL", At(_OAuth2, "/dialog/oauth").toEncoded());
    qputenv("TAVLO_FACEBOOK_TOKEN_URL", At(_OAuth2, "/oauth/access_token").toEncoded());
    qputenv("TAVLO_FACEBOOK_GRAPH_URL", At(_OAuth2, "/me").toEncoded());
    // Clears a value inherited from the calling shell.
    qunsetenv("TAVLO_FACEBOOK_REDIRECT_URL");
    qputenv("TAVLO_TWITTER_API_URL", _OAuth1.toEncoded());
    qunsetenv("TAVLO_TWITTER_OAUTH_URL");
}

QNetworkReply* SocialFakes::Fetch(const QUrl& url)
{
    QNetworkRequest request(url);
    // Hands a redirect back as the reply itself, so its target can be examined.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    QNetworkReply* reply = _Network.get(request);
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Deletion is deferred: read the reply at once and don't keep it.
    reply->deleteLater();
    return reply;
}

QJsonObject SocialFakes::Recorded(const QUrl& base)
{
    // A failed request or a body that isn't a JSON object gives an empty object.
    return QJsonDocument::fromJson(Fetch(At(base, "/_recorded"))->readAll()).object();
}

bool SocialFakes::Control(const QUrl& base, const QString& query)
{
    return Fetch(At(base, "/_control?" + query))->readAll() == "ok";
}
