// Both sign-ins end to end in the real web engine against the local stand-ins: the sign-in page
// shown in the native view, its button pressed in the page, the code taken from the redirect (or
// the PIN read off the page and typed), the post, what the network received, and the sign-out.
#include "AppTestSupport.h"
#include "SignInPage.h"
#include "SocialFakes.h"
#include "WebViewSetup.h"

#include "Core/Platform/QtNativeWebView.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Controls/Share/FacebookControl.h"
#include "Viewer/Controls/Share/TwitterControl.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace AppTest;
using Tavlo::Viewer::CommunFeatPostData;
using Tavlo::Viewer::FacebookControl;
using Tavlo::Viewer::SocialPostingControl;
using Tavlo::Viewer::TwitterControl;

namespace {
// Receives what the control under test reports. Selected content ids are kept in order for the
// tests to compare; the other two events are ignored.
struct Handler : Tavlo::Viewer::IContentEventHandler
{
    QList<double> selected;
    void ContentSelected(double id, const QStringList& = {}) override { selected << id; }
    void SubContentSelected(const Tavlo::Util::XmlElement&) override {}
    void DataSubmitted(const Tavlo::Util::XmlElement&, std::function<void(bool)> = {}) override {}
};

// Wraps the post data in an element with the control's name, the form InitializeContentControl is
// given. Head, title and link come back in the checks of what the network received.
Tavlo::Util::XmlElement postingElement(const char* name)
{
    CommunFeatPostData data;
    data.Head = QStringLiteral("Hotel Glimmerhorn:");
    data.Title = QStringLiteral("Seit 1928 in Familienhand");
    data.Link = QStringLiteral("http://127.0.0.1:1/");
    auto element = Tavlo::Util::XmlElement::Create(name);
    element.AppendCopy(data.CreateXML());
    return element;
}
} // namespace

// Each test builds a control with Show, signs in through the page in its native view, and then
// checks the finished signal, the message box, the selected content and the record kept by the
// local network. Window, settings and texts are made once in initTestCase and shared; cleanup
// removes pop-ups and controls after each test.
class SharingWebEngineTest : public QObject
{
    Q_OBJECT

    SocialFakes _Fakes;
    std::unique_ptr<QQuickWindow> _Window;
    QQuickItem* _Screen = nullptr; // the native view is laid over the window, beside it
    Handler _Handler;

    // Builds a control of type T in the shared window. The parent content id 10 is the one both
    // tests later expect in the handler's list. The control starts at y = 60 and is 740 high, so
    // it fills the 800 high screen below a strip of 60.
    template <typename T> T* Show()
    {
        auto* control = new T;
        control->SetParentContentId(10);
        control->InitializeContentControl(
            postingElement(std::is_same_v<T, FacebookControl> ? "Facebook" : "Twitter"), &_Handler);
        control->setParentItem(_Screen);
        // The parent item only places the control in the scene; the QObject parent is what owns
        // it.
        control->setParent(_Screen);
        control->setPosition({0, 60});
        control->setSize({480, 740});
        return control;
    }
    // Gives an empty string when no pop-up is open or the top one is not a message box, so a
    // comparison with an expected text then fails without reading a null pointer.
    static QString ShownMessage()
    {
        auto* box = qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top());
        return box ? box->message() : QString();
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which could not sign in without
        // the local services.
        QVERIFY(_Fakes.Start());
        _Fakes.UseForSharing();
        ResetWorld();
        auto settings = std::make_shared<ServiceAccess::SettingsResponse>();
        settings->AddSetting(QStringLiteral("FacebookAppID"), SocialFakes::ClientId);
        settings->AddSetting(QStringLiteral("TwitterAppName"), QStringLiteral("Glimmerhorn"));
        settings->AddSetting(QStringLiteral("TwitterConsumerKey"), SocialFakes::ConsumerKey);
        settings->AddSetting(QStringLiteral("TwitterConsumerSecret"), SocialFakes::ConsumerSecret);
        // The settings are handed to the manager directly as a response, so no service has to
        // answer for them. The texts below go the same way.
        BL::AppSettingManager::Instance().HandleResponse(settings);
        auto strings = std::make_shared<ServiceAccess::StringTableResponse>();
        // The two success texts differ, so the message box shows which control's post went
        // through.
        strings->AddString(QStringLiteral("Label_Facebook_PostSuccess"), QStringLiteral("posted"));
        strings->AddString(QStringLiteral("Label_Twitter_PostSuccess"), QStringLiteral("tweeted"));
        BL::AppStringTableManager::Instance().HandleResponse(strings);
        Viewer::InitializeViewerLibrary();

        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(480, 800);
        _Window->show();
        _Screen = new QQuickItem(_Window->contentItem());
        _Screen->setSize({480, 800});
        Core::PopUpManager::Instance().SetRoot(_Window->contentItem());
    }
    void cleanup()
    {
        Core::PopUpManager::Instance().Clear();
        // childItems returns a copy of the list, so deleting the items, which takes them out of
        // the screen's own list, does not disturb the loop.
        qDeleteAll(_Screen->childItems());
        // Assigned in place, so the member keeps its address and the next test starts with an
        // empty list.
        _Handler = Handler();
    }
    void cleanupTestCase()
    {
        // The root is the window's content item, so it is taken back before the window is
        // destroyed.
        Core::PopUpManager::Instance().SetRoot(nullptr);
        _Window.reset();
    }

    void facebook()
    {
        FacebookControl* control = Show<FacebookControl>();
        QSignalSpy finished(control, &SocialPostingControl::finished);
        QQuickItem* page = SignInPage::At(control, QStringLiteral("/dialog/oauth"));
        QVERIFY(page);
        // The view lies below the control's top, where the title bar ends.
        QCOMPARE(control->SignInView()->Viewport().top(), 60.0);
        // The run ends only with the control's finished signal, so the checks below see the state
        // after the post and not merely after the sign-in.
        QVERIFY(SignInPage::RunUntil(page, SignInPage::PressSignIn, [&] { return !finished.isEmpty(); }));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(ShownMessage(), QStringLiteral("posted"));
        // Finishing the post also signs the guest out and takes the sign-in view away.
        QVERIFY(!control->IsSignedIn());
        QVERIFY(!control->SignInView());
        // Polled, as the selection may arrive after the finished signal. The list must hold the id
        // 10 from Show exactly once.
        QTRY_COMPARE(_Handler.selected, QList<double>{10});
        const QJsonArray feed = _Fakes.Recorded(_Fakes.OAuth2()).value("feed").toArray();
        QCOMPARE(feed.size(), 1);
        QCOMPARE(feed[0].toObject().value("fields").toObject().value("name").toString(),
                 QStringLiteral("Seit 1928 in Familienhand"));
    }

    void twitter()
    {
        TwitterControl* control = Show<TwitterControl>();
        QSignalSpy finished(control, &SocialPostingControl::finished);
        QQuickItem* page = SignInPage::At(control, QStringLiteral("/oauth/authorize"));
        QVERIFY(page);
        // The sign-in leads on to the page with the PIN, so the pointer is replaced by the item
        // for that page.
        page = SignInPage::SignIn(control, page, QStringLiteral("/oauth/authorize/pin"));
        QVERIFY(page);
        const QString pin = SignInPage::ReadPin(page); // what the guest reads off the page
        QVERIFY(!pin.isEmpty());

        QQuickItem* input = control->skinPart(QStringLiteral("textInputCode"));
        QVERIFY(input);
        input->setProperty("text", pin);
        // The text was set as a property, not typed, so the change handler is called by hand
        // before the button's handler.
        control->HandleTextInputCodeChange();
        control->HandleButtonCodeClick();
        // The wait sees only signals emitted after it begins, so this relies on the click handler
        // returning before the control has finished.
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(ShownMessage(), QStringLiteral("tweeted"));
        QVERIFY(!control->IsSignedIn());
        QTRY_COMPARE(_Handler.selected, QList<double>{10});
        const QJsonArray statuses = _Fakes.Recorded(_Fakes.OAuth1()).value("status").toArray();
        QCOMPARE(statuses.size(), 1);
        // The tweet is one text joined with spaces in the order head, link, title, whereas the
        // Facebook post carries the title in a field of its own.
        QCOMPARE(statuses[0].toObject().value("status").toString(),
                 QStringLiteral("Hotel Glimmerhorn: http://127.0.0.1:1/ Seit 1928 in Familienhand"));
    }
};

int main(int argc, char** argv)
{
    // Must stay ahead of the application object, as Qt WebEngine needs its set-up done before that
    // exists.
    Tavlo::App::PrepareWebView();
    QGuiApplication app(argc, argv);
    SharingWebEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharing_webengine.moc"
