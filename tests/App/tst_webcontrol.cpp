// The application's web screen against a fake native view: when the view opens, what its notices
// do, the error panel and retry, the pop-up rule, the view's rectangle and what leaves the app.
#include "AppTestSupport.h"

#include "App/Controls/WebControl.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppTest;
using Tavlo::App::WebControl;

namespace {
const char* const PageA = "http://127.0.0.1:9/a.html";
const char* const PageB = "http://127.0.0.1:9/b.html";

Util::XmlElement WebElement(const QString& url)
{
    Util::XmlElement web = Util::XmlElement::Create("Web");
    if (!url.isNull()) web.AppendChild("URL").SetText(url);
    return web;
}
} // namespace

class TestWebControl : public QObject
{
    Q_OBJECT

    Fakes _Fakes;
    std::shared_ptr<FakeWebViewFactory> _Views;
    std::unique_ptr<QQuickWindow> _Window;
    QPointer<QQuickItem> _Screen; // stands for the screen below the title bar, drawn at scale 1.5

    WebControl* Make(const QString& url, bool elementFirst = true)
    {
        auto* control = new WebControl;
        control->setParent(_Screen); // goes with the window
        QQmlEngine::setContextForObject(control, Engine().rootContext());
        auto give = [&] { control->InitializeContentControl(WebElement(url), nullptr); };
        if (elementFirst) give();
        control->setParentItem(_Screen);
        control->setSize({320, 480});
        if (!elementFirst) give();
        return control;
    }

private slots:
    void init()
    {
        ResetWorld();
        _Fakes = Fakes();
        _Fakes.Install();
        _Views = std::make_shared<FakeWebViewFactory>();
        Services::Instance().SetWebViews(_Views);
        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(480, 900);
        _Window->show(); // frames: moves of the screen reach the control through them
        _Screen = new QQuickItem(_Window->contentItem());
        _Screen->setTransformOrigin(QQuickItem::TopLeft);
        _Screen->setScale(1.5);
        _Screen->setPosition({0, 90}); // the title bar: 60 layout units at 1.5
        Core::PopUpManager::Instance().SetRoot(_Window->contentItem());
    }
    void cleanup()
    {
        Core::PopUpManager::Instance().Clear();
        Core::PopUpManager::Instance().SetRoot(nullptr);
        _Window.reset();
        Services::Instance().Reset();
    }

    void opensOnceBothAreThere_data()
    {
        QTest::addColumn<bool>("elementFirst");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("views");
        QTest::newRow("element, then stage") << true << PageA << 1;
        QTest::newRow("stage, then element") << false << PageA << 1;
        QTest::newRow("no URL") << true << QString() << 0;
    }
    void opensOnceBothAreThere()
    {
        QFETCH(bool, elementFirst);
        QFETCH(QString, url);
        QFETCH(int, views);
        WebControl* control = Make(url, elementFirst);
        QCOMPARE(_Views->views.size(), views);
        QCOMPARE(control->skinState(), WebControl::STATE_WEBVIEW);
        if (views) {
            QCOMPARE(_Views->Last()->loads, QList<QUrl>{QUrl(url)});
            QCOMPARE(control->webURL(), url);
            QVERIFY(control->showLoading());
        }
        control->UnloadControl(); // nothing to release without a view
        QCOMPARE(_Views->Alive(), 0);
    }

    void followsTheView()
    {
        WebControl* control = Make(PageA);
        FakeWebView* view = _Views->Last();
        QSignalSpy urls(control, &WebControl::webURLChanged);
        QVERIFY(view->Start(QUrl(PageA)));
        view->Finish(QUrl(PageA));
        QVERIFY(!control->showLoading());
        // A link inside the page: webURL follows, so open-in-browser opens the page shown.
        QVERIFY(view->Start(QUrl(PageB)));
        QCOMPARE(control->webURL(), QString(PageB));
        QVERIFY(control->showLoading());
        view->Finish(QUrl(PageB));
        QVERIFY(!control->showLoading());
        QCOMPARE(urls.count(), 1);

        QVERIFY(!control->canGoBack());
        view->SetHistory(true, false);
        QVERIFY(control->canGoBack());
        QVERIFY(!control->canGoForward());
        control->HandleClickBack();
        control->HandleClickForth();
        QCOMPARE(view->backs, 1);
        QCOMPARE(view->forwards, 1);
        control->HandleClickBrowser();
        QCOMPARE(_Fakes.opener->opened, QList<QUrl>{QUrl(PageB)});
    }

    // The device's back key steps back in the page's history while it has one.
    void backKeyStepsBackInThePage()
    {
        WebControl* control = Make(PageA);
        FakeWebView* view = _Views->Last();
        view->Finish(QUrl(PageA));
        QVERIFY(!control->BackKeyPressed());
        view->SetHistory(true, false);
        QVERIFY(control->BackKeyPressed());
        QCOMPARE(view->backs, 1);
    }

    void errorAndRetry()
    {
        WebControl* control = Make(PageA);
        FakeWebView* first = _Views->Last();
        first->Start(QUrl(PageB));
        first->SetHistory(true, false);
        first->Fail();
        QCOMPARE(control->skinState(), WebControl::STATE_ERROR);
        QVERIFY(!control->canGoBack());
        QTRY_COMPARE(_Views->Alive(), 0); // released once its notice is through
        // Without a view: back and forward do nothing, open-in-browser still opens the address.
        control->HandleClickBack();
        control->HandleClickBrowser();
        QCOMPARE(_Fakes.opener->opened, QList<QUrl>{QUrl(PageB)});
        // The error panel's parts are there and carry texts.
        QVERIFY(control->skinPart(QStringLiteral("btnRetry")));
        QVERIFY(!control->errorText().startsWith(u'['));

        control->InitWebView(); // the retry button
        QCOMPARE(control->skinState(), WebControl::STATE_WEBVIEW);
        QCOMPARE(_Views->views.size(), 2);
        QCOMPARE(_Views->Last()->loads, QList<QUrl>{QUrl(PageB)}); // the page that failed
        QVERIFY(control->showLoading());
    }

    void newPageResetsLoading()
    {
        // A page that failed while loading left showLoading on; a new view starts it afresh, and
        // a view that finishes turns it off.
        WebControl* control = Make(PageA);
        _Views->Last()->Fail();
        control->InitWebView();
        _Views->Last()->Finish(QUrl(PageA));
        QVERIFY(!control->showLoading());
        control->InitWebView();
        QVERIFY(control->showLoading());
    }

    void hiddenWhilePopUpOpen()
    {
        WebControl* control = Make(PageA);
        FakeWebView* view = _Views->Last();
        QVERIFY(view->visible);
        auto* box = new QQuickItem;
        Core::PopUpManager::Instance().AddPopUp(box, true);
        QVERIFY(!view->visible);
        auto* second = new QQuickItem;
        Core::PopUpManager::Instance().AddPopUp(second, true);
        Core::PopUpManager::Instance().RemovePopUp(box);
        QVERIFY(!view->visible); // one is still open
        Core::PopUpManager::Instance().RemovePopUp(second);
        QVERIFY(view->visible);
        // A hidden screen (waiting in the view cache) hides its view too.
        control->setVisible(false);
        QVERIFY(!view->visible);
        control->setVisible(true);
        QVERIFY(view->visible);
        // A view opened while a pop-up is up starts hidden.
        Core::PopUpManager::Instance().AddPopUp(new QQuickItem, true);
        control->InitWebView();
        QVERIFY(!_Views->Last()->visible);
    }

    void viewportFollowsTheControl()
    {
        WebControl* control = Make(PageA);
        FakeWebView* view = _Views->Last();
        // Below the title bar (90 px) and the navigation bar (45 layout units at 1.5), to the bottom.
        QCOMPARE(view->viewport, QRectF(0, 90 + 45 * 1.5, 320 * 1.5, (480 - 45) * 1.5));
        control->setSize({533, 300}); // the device turned
        QCOMPARE(view->viewport, QRectF(0, 90 + 45 * 1.5, 533 * 1.5, (300 - 45) * 1.5));
        _Screen->setScale(1.2);
        _Screen->setPosition({0, 72});
        _Window->contentItem()->setSize({640, 360});
        QTRY_COMPARE(view->viewport, QRectF(0, 72 + 45 * 1.2, 533 * 1.2, (300 - 45) * 1.2));
        // Never a negative height, however small the control gets.
        control->setHeight(20);
        QVERIFY(view->viewport.height() >= 0);
    }

    void onlyWebPagesInside_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("mailto") << "mailto:info@glimmerhorn.example" << true;
        QTest::newRow("tel") << "tel:+43512" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("intent") << "intent://x#Intent;end" << false;
    }
    void onlyWebPagesInside()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // A link inside the page: handed outside, the view stays on its page.
        WebControl* control = Make(PageA);
        FakeWebView* view = _Views->Last();
        view->Finish(QUrl(PageA));
        QVERIFY(!view->Start(QUrl(address)));
        QCOMPARE(control->webURL(), QString(PageA));
        QVERIFY(!control->showLoading());
        QCOMPARE(_Fakes.opener->opened.size(), opened ? 1 : 0);
        QCOMPARE(_Fakes.opener->refused.size(), opened ? 0 : 1);
        // The same address as the element's "URL": never loaded in the view, and no endless wait;
        // one the device cannot open shows the error panel.
        WebControl* direct = Make(address);
        QVERIFY(_Views->Last()->loads.isEmpty());
        QCOMPARE(direct->skinState(), opened ? WebControl::STATE_WEBVIEW : WebControl::STATE_ERROR);
        QVERIFY(!direct->showLoading());
        QCOMPARE(_Fakes.opener->opened.size(), opened ? 2 : 0);
    }

    void browserWithoutAddressDoesNothing()
    {
        WebControl* control = Make(QString());
        control->HandleClickBrowser();
        QVERIFY(_Fakes.opener->opened.isEmpty());
        QVERIFY(_Fakes.opener->refused.isEmpty());
    }

    void unloadAndResume()
    {
        WebControl* control = Make(PageA);
        _Views->Last()->Start(QUrl(PageB));
        control->UnloadControl();
        QCOMPARE(_Views->Alive(), 0);
        // Back from the view cache: the element's page again, not the last one visited.
        control->ResumeControl();
        QCOMPARE(_Views->Alive(), 1);
        QCOMPARE(_Views->Last()->loads, QList<QUrl>{QUrl(PageA)});
        // Off the stage, the view goes.
        control->setParentItem(nullptr);
        QCOMPARE(_Views->Alive(), 0);
    }
};

QTEST_MAIN(TestWebControl)
#include "tst_webcontrol.moc"
