#pragma once
// The stand-ins of the two social networks (social_fakes.py) as a test fixture: started on free
// loopback ports, asked what they received, told to refuse, stopped with the fixture.
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>

class SocialFakes
{
public:
    static inline const QString ClientId = QStringLiteral("fb-app");
    static inline const QString ConsumerKey = QStringLiteral("ck-245");
    static inline const QString ConsumerSecret = QStringLiteral("cs-245&=+");

    ~SocialFakes();
    // False when the script did not come up within a few seconds. The stand-ins know one app id
    // and one consumer key and secret.
    bool Start(const QString& clientId = ClientId, const QString& consumerKey = ConsumerKey,
               const QString& consumerSecret = ConsumerSecret);
    QUrl OAuth2() const { return _OAuth2; }
    QUrl OAuth1() const { return _OAuth1; }
    // Points the app's sharing settings (environment) at the stand-ins.
    void UseForSharing() const;

    // A GET (or form POST) without following redirects; the reply, finished.
    QNetworkReply* Fetch(const QUrl& url);
    // What a stand-in has received: {"feed": [...], "status": [...], "refused": [...], ...}.
    QJsonObject Recorded(const QUrl& base);
    // Sets refusals, e.g. "feed=500" or "update=0" (0 clears).
    bool Control(const QUrl& base, const QString& query);
    // base + "/" + path.
    static QUrl At(const QUrl& base, const QString& pathAndQuery);

private:
    QProcess _Process;
    QNetworkAccessManager _Network;
    QUrl _OAuth2, _OAuth1;
};
