#include "QtNativeWebView.h"

#include "Core/SkinnableComponent.h"
#include "Util/Trace.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace Tavlo::Core::Platform {

namespace {
// Above everything in the window, as a phone's view over the app.
constexpr double kViewZ = 1e8;

// The view's load notices as plain signals C++ can connect to.
const char* const kViewQml = R"(import QtQuick
import QtWebView
WebView {
    signal started(url address)
    signal succeeded(url address)
    signal stopped(url address)
    signal failed(url address, string message)
    // canGoBack and canGoForward change with the load notices; the view has no notice of its own.
    signal historyChanged()
    onLoadingChanged: (request) => {
        historyChanged()
        if (request.status === WebView.LoadStartedStatus) started(request.url)
        else if (request.status === WebView.LoadSucceededStatus) succeeded(request.url)
        else if (request.status === WebView.LoadStoppedStatus) stopped(request.url)
        else failed(request.url, request.errorString)
    }
}
)";

// Lines Qt 6.4's web engine prints on its start that tell a user nothing: its QML module registers
// three of its classes in a way QML cannot use (no page of ours uses them), and offscreen, where
// there is no GL by design, it says so once it has settled on software drawing. They come in the
// default category, so they are matched by their exact words; everything else goes on to the
// handler that was there before.
QtMessageHandler gPreviousHandler = nullptr;
bool gOffscreen = false;

bool IsEngineStartNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg || qstrcmp(context.category, "default") != 0) return false;
    if (message.startsWith(u"QWebEngine") &&
        message.endsWith(u" is neither a QObject, nor default- and copy-constructible. You should not use "
                         u"it as a QML type."))
        return true;
    return gOffscreen && message.trimmed() == u"No suitable graphics backend found";
}

void DropEngineStartNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!IsEngineStartNoise(type, context, message)) gPreviousHandler(type, context, message);
}

// Once, before the engine first starts (when the view's QML module loads), so that it also stands
// in front of a handler a test harness has installed by then.
void QuietEngineStart()
{
    static const bool installed = [] {
        gOffscreen = QGuiApplication::platformName() == u"offscreen";
        gPreviousHandler = qInstallMessageHandler(DropEngineStartNoise);
        if (!gPreviousHandler) qInstallMessageHandler(nullptr); // nowhere to hand the rest to
        return true;
    }();
    (void)installed;
}

QQmlComponent* ViewComponent(QQmlEngine* engine)
{
    // One compiled component per engine.
    static QPointer<QQmlComponent> component;
    if (!component || component->engine() != engine) {
        QuietEngineStart();
        delete component;
        component = new QQmlComponent(engine, engine);
        component->setData(kViewQml, QUrl(QStringLiteral("qrc:/tavlo/platform/NativeWebView.qml")));
        if (component->isError()) qWarning().noquote() << "NativeWebView:" << component->errorString();
    }
    return component;
}
} // namespace

QtNativeWebView::QtNativeWebView(QQuickItem* host) : INativeWebView(host), _Host(host)
{
    QQmlEngine* engine = host ? qmlEngine(host) : nullptr;
    if (!engine) engine = SkinnableComponent::DefaultEngine();
    if (!engine) return;
    QQmlComponent* component = ViewComponent(engine);
    QObject* object = component->isReady() ? component->create(engine->rootContext()) : nullptr;
    _Item = qobject_cast<QQuickItem*>(object);
    if (!_Item) {
        delete object;
        Util::Trace::Write(QStringLiteral("WebView: cannot create the view: ") + component->errorString());
        return;
    }
    QQmlEngine::setObjectOwnership(_Item, QQmlEngine::CppOwnership);
    connect(_Item, SIGNAL(started(QUrl)), this, SLOT(OnStarted(QUrl)));
    connect(_Item, SIGNAL(succeeded(QUrl)), this, SLOT(OnSucceeded(QUrl)));
    connect(_Item, SIGNAL(stopped(QUrl)), this, SLOT(OnStopped(QUrl)));
    connect(_Item, SIGNAL(failed(QUrl, QString)), this, SLOT(OnFailed(QUrl, QString)));
    connect(_Item, SIGNAL(historyChanged()), this, SIGNAL(historyChanged()));
    // Follows the host into its window, so it is laid over the window's content.
    if (host) connect(host, &QQuickItem::windowChanged, this, &QtNativeWebView::Place);
    Place();
}

QtNativeWebView::~QtNativeWebView()
{
    delete _Item;
}

void QtNativeWebView::Place()
{
    if (!_Item) return;
    QQuickWindow* window = _Host ? _Host->window() : nullptr;
    QQuickItem* stage = window ? window->contentItem() : _Host.data();
    if (_Item->parentItem() != stage) _Item->setParentItem(stage);
    _Item->setZ(kViewZ);
    _Item->setPosition(_Viewport.topLeft());
    _Item->setSize(_Viewport.size());
    _Item->setVisible(_Visible && window);
}

void QtNativeWebView::SetViewport(const QRectF& sceneRect)
{
    _Viewport = sceneRect;
    Place();
}

void QtNativeWebView::SetVisible(bool visible)
{
    _Visible = visible;
    Place();
}

void QtNativeWebView::LoadPage(const QUrl& url)
{
    if (_Item) _Item->setProperty("url", url);
}

void QtNativeWebView::GoBack()
{
    if (_Item) QMetaObject::invokeMethod(_Item, "goBack");
}

void QtNativeWebView::GoForward()
{
    if (_Item) QMetaObject::invokeMethod(_Item, "goForward");
}

bool QtNativeWebView::CanGoBack() const
{
    return _Item && _Item->property("canGoBack").toBool();
}

bool QtNativeWebView::CanGoForward() const
{
    return _Item && _Item->property("canGoForward").toBool();
}

void QtNativeWebView::OnStarted(const QUrl& url)
{
    if (StartsLoading(url)) return;
    // Not a page: stop it here, whatever the engine would do with it.
    _HandedOutside = url;
    QMetaObject::invokeMethod(_Item, "stop");
}

void QtNativeWebView::OnSucceeded(const QUrl& url)
{
    if (url == _HandedOutside) return;
    emit locationChanged(url);
    emit complete();
}

void QtNativeWebView::OnStopped(const QUrl& url)
{
    if (url == std::exchange(_HandedOutside, {})) return;
    // Stopped before the end (a download, a load given up): nothing is loading any more.
    emit complete();
}

void QtNativeWebView::OnFailed(const QUrl& url, const QString& message)
{
    if (url == std::exchange(_HandedOutside, {})) return;
    emit error(message);
}

} // namespace Tavlo::Core::Platform
