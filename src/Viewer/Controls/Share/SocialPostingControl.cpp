#include "SocialPostingControl.h"

#include "BL/AppStringTableManager.h"
#include "Util/Trace.h"
#include "Viewer/Component/MessageBox.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace Tavlo::Viewer {

namespace {
// Qt's OAuth classes write tokens and answers to their debug categories; those stay silent here,
// whatever rules the environment sets.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void silenceOAuthLogging(QLoggingCategory* category)
{
    if (previousFilter) previousFilter(category);
    if (qstrncmp(category->categoryName(), "qt.networkauth", 14) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}
void installLoggingFilter()
{
    static const bool installed = [] {
        previousFilter = QLoggingCategory::installFilter(silenceOAuthLogging);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

SocialPostingControl::SocialPostingControl(QQuickItem* parent) : ContentControl(parent)
{
    installLoggingFilter();
    SetFitHeightToContainer(true);
    SetEnableConfigurationEvent(true);
}

SocialPostingControl::~SocialPostingControl() = default;

void SocialPostingControl::InitializeControl()
{
    const Util::XmlElement postData = ContentElement().FirstChild("PostData");
    if (postData.IsNull() || !HasSettings()) {
        Back();
        return;
    }
    _PostData.FillByXML(postData);
}

void SocialPostingControl::StartControl()
{
    if (_Finished || ContentElement().FirstChild("PostData").IsNull() || !HasSettings()) return;
    StartSignIn();
}

void SocialPostingControl::Back()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (IContentEventHandler* handler = ContentEventHandler()) handler->ContentSelected(ParentContentId());
        },
        Qt::QueuedConnection);
}

void SocialPostingControl::UnloadControl()
{
    SetSignInURL({});
    SignOut();
    if (_Network) _Network->deleteLater();
}

void SocialPostingControl::SetSignInURL(const QUrl& url)
{
    if (_SignInURL == url) return;
    _SignInURL = url;
    emit signInURLChanged();
}

QNetworkAccessManager* SocialPostingControl::Network()
{
    if (!_Network) {
        _Network = new QNetworkAccessManager(this);
        _Network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        _Network->setTransferTimeout(RequestTimeoutMs);
        _Network->setCookieJar(nullptr);
    }
    return _Network;
}

void SocialPostingControl::PrepareRequest(QNetworkRequest& request) const
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(RequestTimeoutMs);
}

bool SocialPostingControl::HandleSignInNavigation(const QUrl& url)
{
    if (_Finished || !TakeRedirect(url)) return false;
    SetSignInURL({});
    return true;
}

void SocialPostingControl::HandleSignInPageError(const QString& error)
{
    Finish(false, FailTextKey(), QStringLiteral("sign-in page failed: ") + error);
}

void SocialPostingControl::Finish(bool success, const QString& textKey, const QString& traceLine)
{
    if (_Finished) return;
    _Finished = true;
    Util::Trace::Write(QString::fromLatin1(metaObject()->className()) + QStringLiteral(": ") + traceLine);
    SetSignInURL({});
    SignOut();
    const BL::AppStringTableManager& strings = BL::AppStringTableManager::Instance();
    QString text = strings.ReadString(textKey);
    if (text.isEmpty()) text = strings.GetString(textKey); // a gap in the table still shows
    auto* box = new MessageBox;
    box->Show(text, MessageBox::BUTTON_OK);
    emit finished(success);
    Back();
}

} // namespace Tavlo::Viewer
