#include "QtNativeWebView.h"

#include "Core/SkinnableComponent.h"
#include "Util/Trace.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>
#include <functional>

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
    // What the page writes to its console, once engineView is set: the web engine's own view
    // inside this one, whose console is how a script run in the page answers.
    signal consoleMessage(string message)
    property QtObject engineView: null
    Connections {
        target: engineView
        ignoreUnknownSignals: true
        function onJavaScriptConsoleMessage(level, message, lineNumber, sourceID) { consoleMessage(message) }
    }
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

// Run in a page once it has loaded: waits until every picture in it is decoded, then for four
// animation frames, and says so on the console with the token (%1). The first frame paints the
// pictures; the second begins once that one is made; the engine's compositor hands a made frame
// to the window within the next one, and one more is the margin for a loaded machine.
const char* const kDrawnScript =
    "Promise.all(Array.from(document.images, (i) => i.decode().catch(() => {}))).then(() => {"
    " let frames = 4;"
    " const next = () => (--frames > 0 ? requestAnimationFrame(next) : console.log('%1'));"
    " requestAnimationFrame(next); });";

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
    connect(_Item, SIGNAL(consoleMessage(QString)), this, SLOT(OnConsoleMessage(QString)));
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
    if (StartsLoading(url)) {
        _DrawnToken.clear(); // the page before says nothing more about this one
        return;
    }
    // Not a page: stop it here, whatever the engine would do with it.
    _HandedOutside = url;
    QMetaObject::invokeMethod(_Item, "stop");
}

void QtNativeWebView::OnSucceeded(const QUrl& url)
{
    if (url == _HandedOutside) return;
    emit locationChanged(url);
    emit complete();
    WaitForDrawnPage();
}

void QtNativeWebView::OnStopped(const QUrl& url)
{
    if (url == std::exchange(_HandedOutside, {})) return;
    // Stopped before the end (a download, a load given up): nothing is loading any more.
    emit complete();
    WaitForDrawnPage();
}

QObject* QtNativeWebView::EngineView() const
{
    // The web engine's view is an item inside the web view's item.
    std::function<QObject*(QQuickItem*)> find = [&find](QQuickItem* item) -> QObject* {
        for (QQuickItem* child : item->childItems()) {
            if (child->inherits("QQuickWebEngineView")) return child;
            if (QObject* found = find(child)) return found;
        }
        return nullptr;
    };
    return _Item ? find(_Item) : nullptr;
}

void QtNativeWebView::WaitForDrawnPage()
{
    // The load notices come before the engine has drawn the page's last state: its pictures are
    // decoded and the page painted a frame or two later. The page itself says when that is done.
    QObject* engineView = EngineView();
    if (!engineView) {
        // No console to hear from (another engine behind the view): loaded is all that is known.
        PageDrawn();
        return;
    }
    _Item->setProperty("engineView", QVariant::fromValue(engineView));
    _DrawnToken = QStringLiteral("tavlo-drawn-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Sent once the load notice has been delivered, not from inside it.
    const QString script = QString::fromLatin1(kDrawnScript).arg(_DrawnToken);
    QMetaObject::invokeMethod(
        this,
        [item = _Item, script] {
            if (item) QMetaObject::invokeMethod(item, "runJavaScript", Q_ARG(QString, script));
        },
        Qt::QueuedConnection);
}

void QtNativeWebView::OnConsoleMessage(const QString& message)
{
    if (!_DrawnToken.isEmpty() && message == _DrawnToken) {
        _DrawnToken.clear();
        PageDrawn();
        return;
    }
    // The page's own messages: for the developer, in the trace.
    Util::Trace::Write(QStringLiteral("WebView: console: ") + message.left(500));
}

void QtNativeWebView::OnFailed(const QUrl& url, const QString& message)
{
    if (url == std::exchange(_HandedOutside, {})) return;
    emit error(message);
}

} // namespace Tavlo::Core::Platform
