// The in-app web screen with the real web engine against the service's pages on 127.0.0.1: a link
// button opens a page, a link inside it opens another page, back returns, a non-web link leaves the
// app through the allow-list while the view stays, and a closed port shows the error panel whose
// retry loads the page once the port answers.
#include "E2ESupport.h"

#include "App/Controls/WebControl.h"
#include "App/Harness/ViewerRunner.h"
#include "App/ViewerAppBase.h"
#include "App/WebViewSetup.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/QtNativeWebView.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/WebLink.h"
#include "Viewer/Controls/Menu/LinkButtonControl.h"
#include "Viewer/ViewContainer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using Tavlo::App::WebControl;
namespace Platform = Tavlo::Core::Platform;

namespace {
constexpr int kLoadMs = 30000;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestE2EWeb : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QString _Db;
    QList<QProcess*> _Services;
    std::unique_ptr<Tavlo::App::ViewerRunner> _Runner;
    std::shared_ptr<Platform::FakeUrlOpener> _Opener = std::make_shared<Platform::FakeUrlOpener>();

    QString startService(const QString& listen = QStringLiteral("127.0.0.1:0"))
    {
        auto* service = new QProcess(this);
        _Services << service;
        return E2E::StartService(*service, _Db, listen);
    }

    Tavlo::Viewer::ViewContainer* viewer() const { return _Runner->App()->Viewer(); }
    WebControl* webControl() const
    {
        Tavlo::Viewer::ContentView* view = viewer()->CurrentView();
        if (!view) return nullptr;
        for (auto* control : view->ContentControls())
            if (auto* web = qobject_cast<WebControl*>(control)) return web;
        return nullptr;
    }
    QString pageTitle(WebControl* web) const
    {
        auto* view = qobject_cast<Platform::QtNativeWebView*>(web->WebView());
        return view && view->Item() ? view->Item()->property("title").toString() : QString();
    }
    bool loaded(WebControl* web, const QString& page) const
    {
        return web && web->WebView() && !web->showLoading() && web->webURL().endsWith(page) &&
               pageTitle(web).contains(u'–');
    }
    // Taps a link of the page as a user does: the page focuses it, a real Return key follows it.
    // (A scripted click() counts as no user action, and the engine keeps such pages out of the
    // history.) Repeated until `done` holds, as the focus lands in the page a moment later.
    bool tap(WebControl* web, const char* id, const std::function<bool()>& done)
    {
        auto* view = qobject_cast<Platform::QtNativeWebView*>(web->WebView());
        if (!view || !view->Item()) return false;
        for (int attempt = 0; attempt < 20 && !done(); ++attempt) {
            QMetaObject::invokeMethod(
                view->Item(), "runJavaScript",
                Q_ARG(QString,
                      QStringLiteral("document.getElementById('%1').focus()").arg(QLatin1String(id))));
            view->Item()->forceActiveFocus();
            QTest::qWait(150);
            QTest::keyClick(_Runner->Window(), Qt::Key_Return);
            for (int i = 0; i < 20 && !done(); ++i)
                QTest::qWait(50);
        }
        return done();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(_Dir.isValid());
        _Db = _Dir.filePath(QStringLiteral("demo.db"));
        const QByteArray importError = E2E::ImportDemo(_Db);
        QVERIFY2(importError.isEmpty(), importError.constData());

        const QString base = startService();
        QVERIFY(!base.isEmpty());
        Tavlo::App::ViewerRunOptions options;
        options.wsdl = base + QStringLiteral("/Service.asmx?WSDL");
        _Runner = std::make_unique<Tavlo::App::ViewerRunner>(options);
        QString error;
        QVERIFY2(_Runner->Start(&error), qPrintable(error));
        Platform::Services::Instance().SetUrlOpener(_Opener);
        QTRY_VERIFY_WITH_TIMEOUT(viewer() && viewer()->CurrentView(), kLoadMs);
    }
    void cleanupTestCase()
    {
        _Runner.reset();
        for (QProcess* service : std::as_const(_Services)) {
            service->terminate();
            if (!service->waitForFinished(5000)) service->kill();
        }
        Platform::Services::Instance().Reset();
    }

    void linkOpensPagesAndBackReturns()
    {
        viewer()->ContentSelected(90);
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer()->CurrentView()->ContentId() == 90 && !_Runner->App()->CurrentLoadingBox(), kLoadMs);
        // The contact screen's link button to the rooms page (an "http://" address: in the app).
        Tavlo::Viewer::LinkButtonControl* rooms = nullptr;
        for (auto* control : viewer()->CurrentView()->ContentControls())
            if (auto* link = qobject_cast<Tavlo::Viewer::LinkButtonControl*>(control);
                link && link->ContentElement().Attribute("url").endsWith(u"zimmer.html"))
                rooms = link;
        QVERIFY(rooms);
        rooms->ButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(webControl(), QStringLiteral("zimmer.html")), kLoadMs);
        WebControl* web = webControl();
        QCOMPARE(web->skinState(), WebControl::STATE_WEBVIEW);
        QVERIFY(pageTitle(web).startsWith(u"Zimmer"));
        QVERIFY(!web->canGoBack());

        // A link inside the page: the start page, and webURL follows it.
        QVERIFY(tap(web, "back", [&] { return web->webURL().endsWith(u"index.html"); }));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QStringLiteral("index.html")), kLoadMs);
        QVERIFY(pageTitle(web).startsWith(u"Willkommen"));
        QTRY_VERIFY(web->canGoBack());

        // A mail link inside the page leaves the app through the allow-list; the view stays.
        QVERIFY(tap(web, "mail", [&] { return !_Opener->opened.isEmpty(); }));
        QCOMPARE(_Opener->opened.last().scheme(), QStringLiteral("mailto"));
        QCOMPARE(web->skinState(), WebControl::STATE_WEBVIEW);
        QVERIFY(web->webURL().endsWith(u"index.html"));

        web->HandleClickBack();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QStringLiteral("zimmer.html")), kLoadMs);
        QVERIFY(pageTitle(web).startsWith(u"Zimmer"));
        QCOMPARE(web->skinState(), WebControl::STATE_WEBVIEW);
    }

    void closedPortShowsErrorThenRetryLoads()
    {
        const quint16 port = freePort();
        const QString page = QStringLiteral("http://127.0.0.1:%1/pages/245/index.html").arg(port);
        viewer()->SubContentSelected(Tavlo::Viewer::WebLink::WebContent(page));
        QTRY_VERIFY_WITH_TIMEOUT(webControl() && webControl()->skinState() == WebControl::STATE_ERROR,
                                 kLoadMs);
        WebControl* web = webControl();
        QVERIFY(!web->WebView());
        QVERIFY(web->skinPart(QStringLiteral("btnRetry"))->isVisible());

        QVERIFY(!startService(QStringLiteral("127.0.0.1:%1").arg(port)).isEmpty());
        web->InitWebView(); // the retry button
        QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QStringLiteral("index.html")), kLoadMs);
        QCOMPARE(web->skinState(), WebControl::STATE_WEBVIEW);
        QCOMPARE(web->webURL(), page);
    }
};

int main(int argc, char** argv)
{
    Tavlo::App::ViewerRunner::PrepareEnvironment();
    Tavlo::App::PrepareWebView();
    QGuiApplication app(argc, argv);
    TestE2EWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_web.moc"
