#pragma once
// OAuthReplyHandler: hands the token answers to the flow like Qt's out-of-band handler, but reports
// a refused or failed token request instead of dropping it, and takes the sign-in redirect from the
// in-app web view instead of a local listener.
#include <QOAuthOobReplyHandler>

namespace Tavlo::Viewer {

class OAuthReplyHandler : public QOAuthOobReplyHandler
{
    Q_OBJECT

public:
    // "oob" for the PIN flow, the redirect address for the code flow.
    explicit OAuthReplyHandler(const QString& callback, QObject* parent = nullptr);

    QString callback() const override { return _Callback; }
    void networkReplyFinished(QNetworkReply* reply) override;

    // The callback's address with another query or fragment.
    bool IsRedirect(const QUrl& url) const;
    // True when the address is the redirect: its query (and fragment) go to the flow.
    bool TakeRedirect(const QUrl& url);

signals:
    // httpStatus is 0 when no answer came (network error, time-out, TLS error).
    void requestRefused(int httpStatus);

private:
    QString _Callback;
};

} // namespace Tavlo::Viewer
