#include "ViewerRunner.h"

#include "AppTexts.h"
#include "BL/Controller.h"
#include "Core/Motion.h"
#include "Core/Platform/QtGeoLocation.h"
#include "Core/Platform/QtServices.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Core/SkinnableComponent.h"
#include "Crawler.h"
#include "JourneyRunner.h"
#include "Main_Android.h"
#include "Main_IPhone.h"
#include "PreviewBadge.h"
#include "ServiceAccess/Service/TrustedCa.h"
#include "Splash/DefaultSplashScreen.h"
#include "Splash/IPhoneSplash.h"
#include "Stage.h"
#include "StartupImage.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Controls/Map/MapView.h"
#include "Viewer/ViewContainer.h"
#include "Viewer/ViewerLibrary.h"
#include "ViewerApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Tavlo::App {

namespace {
constexpr int kSettleTimeoutMs = 8000;
// The longest the window waits for the application's fonts before it is shown.
constexpr int kFontWaitMs = 50;
#if defined(__GLIBC__)
// How far a heap grows at a time (address space only: pages are still taken when first touched).
constexpr int kHeapGrowthStep = 8 * 1024 * 1024;
#endif
const QString kAndroidSplashScaleMode = QStringLiteral("letterbox");
// Generous bound for the screenshot mode: the service time-out plus the time to draw.
int StartupTimeoutMs()
{
    return int(Util::GlobalSettings::ServiceRequestTimeout * 1000) + 15000;
}
} // namespace

ViewerAppBase* ViewerRunner::App() const
{
    return _App;
}

void ViewerRunner::PrepareEnvironment()
{
#if defined(__GLIBC__)
    // At the start several threads grow their heaps at once, and each step of growth changes the
    // address space, which holds up the page faults of all the others: larger steps, far fewer.
    mallopt(M_TOP_PAD, kHeapGrowthStep);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (a CI job, a container) Qt would warn on every run that it has no runtime
    // folder; a private one of our own takes its place.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime =
            QDir::tempPath() + QStringLiteral("/tavlo-runtime-") + QString::number(::getuid());
        // Ours alone: a folder of that name that another user made is not used.
        if (QDir().mkpath(runtime) && QFileInfo(runtime).ownerId() == ::getuid() &&
            !QFileInfo(runtime).isSymLink()) {
            QFile::setPermissions(runtime,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Tavlo"));
    QCoreApplication::setApplicationName(QStringLiteral("tavlo-viewer"));
}

ViewerRunner::ViewerRunner(ViewerRunOptions options, QObject* parent)
    : QObject(parent), _Options(std::move(options))
{
}

ViewerRunner::~ViewerRunner()
{
    Core::Platform::Services::Instance().BitmapLoader().HoldDownloads(false);
    Core::PopUpManager::Instance().SetRoot(nullptr);
    delete _App;
}

void ViewerRunner::ApplyOptions()
{
    if (!_Options.wsdl.isEmpty()) Util::GlobalSettings::ServiceWSDL = _Options.wsdl;
    Util::GlobalSettings::ViewerRunsInPreviewMode = _Options.preview;
    Util::GlobalSettings::DebugEnabled = _Options.debug;
    if (_Options.trace) Util::Trace::SetEnabled(true);
    if (_Options.reduceMotion) Core::Motion::SetReduced(true);

    // The window is the device: its density class and resolution come from the options.
    auto device = std::make_shared<Core::Platform::QtDeviceInfo>();
    device->SetDensityClass(_Options.densityClass);
    device->SetResolution(_Options.size);
    if (_Options.build == BuildKind::IPhone) {
        device->SetOSText(QStringLiteral("iPhone OS (simulated)"));
        device->SetRuntimeVersionText(QStringLiteral("IOS ") + QString::fromLatin1(qVersion()));
    }
    if (!_Options.language.isEmpty()) device->SetPreferredLanguages({_Options.language});
    Core::Platform::Services::Instance().SetDeviceInfo(device);
    BuildSettings::SetRunAppId(_Options.appId);
    if (!_Options.nmeaFile.isEmpty())
        Core::Platform::Services::Instance().SetGeoLocation(
            std::make_shared<Core::Platform::QtGeoLocation>(_Options.nmeaFile));
}

void ViewerRunner::ShowSplashScreen()
{
    SplashInfo info;
    info.splashImage = StartupImage::Low();
    info.runtimeDPIProvider = [density = _Options.densityClass] { return density; };
    QQuickItem* stage = _Window->contentItem();
    QQuickItem* splash = nullptr;
    if (_Options.build == BuildKind::IPhone) {
        info.splashScaleMode = QStringLiteral("stretch");
        auto* s = new IPhoneSplash(stage);
        s->initialize(info, stage);
        splash = s;
    } else {
        info.splashScaleMode = kAndroidSplashScaleMode;
        auto* s = new DefaultSplashScreen(stage);
        s->initialize(info, stage);
        splash = s;
    }
    splash->setZ(1e7);
}

bool ViewerRunner::Start(QString* error)
{
    if (!ServiceAccess::TrustExtraCa(error)) return false;
    // Read beside this thread until the splash needs it, and for the Android build's splash also
    // scaled there to the size it is shown at (the window's size, letterboxed).
    std::function<QSize(QSize)> splashPixels;
    if (_Options.build != BuildKind::IPhone)
        splashPixels = [stage = QSizeF(_Options.size), ratio = qApp->devicePixelRatio()](QSize image) {
            return (DefaultSplashScreen::ImageSize(kAndroidSplashScaleMode, stage, image) * ratio).toSize();
        };
    StartupImage::PrefetchLow(std::move(splashPixels));
    ApplyOptions();
    // The start screen's pictures are asked for once it is drawn: their cache lookups and
    // requests would otherwise come between the built screen and its first frame.
    Core::Platform::Services::Instance().BitmapLoader().HoldDownloads(true);
    Viewer::InitializeViewerLibrary();
    Core::SkinnableComponent::AddSkinSearchPath(QStringLiteral("qrc:/qt/qml/Tavlo/App/"));
    try {
        // Constructing the application sends the start-up batch, before its children exist. It
        // comes first, so the service answers while the engine, the window and the splash are made;
        // nothing is drawn before the event loop runs, so the splash is still the first picture.
        if (_Options.build == BuildKind::IPhone)
            _App = new Main_IPhone;
        else
            _App = new Main_Android;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }

    connect(_App, &ViewerAppBase::startupCompleted, this, &ViewerRunner::ReleaseDownloadsAfterNextFrame);
    connect(_App, &ViewerAppBase::faultShown, this, &ViewerRunner::ReleaseDownloadsAfterNextFrame);

    _Engine = std::make_unique<QQmlEngine>();
    _Engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    Core::SkinnableComponent::SetDefaultEngine(_Engine.get());
    Viewer::MessageBoxButton::RegisterQmlTypes();
    // The application's skin compiles in the engine's loader thread (the first skin brings in the
    // Qt Quick types, the longest part) while this thread makes the window and the splash.
    Core::SkinnableComponent::PreloadSkinsInBackground({QStringLiteral("ViewerAppSkin")});

    _Window = std::make_unique<QQuickWindow>();
    _Window->setTitle(QStringLiteral("Tavlo"));
    _Window->setColor(Qt::white);
    _Window->resize(_Options.size);
    _Window->installEventFilter(this);
    _Window->contentItem()->setSize(_Options.size);
    // Fonts added to the font database make every window lay out all its texts again at its next
    // frame. The window is shown once the application's fonts are in (or after a short wait), so
    // that frame is the splash's, which has no text, and not the start content's.
    auto show = [this] {
        if (_Window && !_Window->isVisible()) _Window->show();
    };
    QTimer::singleShot(kFontWaitMs, this, show);
    ViewerApp::WhenFontsAdded(this, show);

    ShowSplashScreen();
    if (_Options.preview) {
        new PreviewBadge(_Window->contentItem());
        _Window->setTitle(QStringLiteral("Tavlo (") + PreviewBadge::Text() + u')');
    }
    // Started from the device's copy: said on every screen of the run.
    connect(&BL::Controller::Instance(), &BL::Controller::offlineStart, this, [this] {
        if (_Window && !_Window->contentItem()->findChild<PreviewBadge*>(QStringLiteral("offlineBadge")))
            new PreviewBadge(_Window->contentItem(), AppTexts::NonEmpty(AppTexts::LabelOffline), true);
    });

    // The application joins the stage once its skin has compiled. Until then the event loop runs:
    // the splash is drawn and the start-up batch goes out as soon as the service description is in.
    // (Asking the loader for more now would wait for it: it is busy with the Qt Quick types.)
    Core::SkinnableComponent::WhenSkinLoaded(QStringLiteral("ViewerAppSkin"), this, [this] { PlaceApp(); });
    return true;
}

void ViewerRunner::CloseStartupDebugBoxes()
{
    if (Util::GlobalSettings::DebugEnabled) Core::PopUpManager::Instance().Clear();
}

void ViewerRunner::ReleaseDownloadsAfterNextFrame()
{
    auto release = [] { Core::Platform::Services::Instance().BitmapLoader().HoldDownloads(false); };
    if (!_Window) return release();
    // Queued: whatever else waits for this frame sees it first.
    connect(_Window.get(), &QQuickWindow::frameSwapped, this, release,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    _Window->update();
}

void ViewerRunner::PlaceApp()
{
    if (!_App || _Stage || !_Window) return; // the runner may be going away before the skin is in
    // The skins of the view container and of nearly every screen, in the order the start content
    // needs them: the loader thread compiles the next while this one makes the last.
    Core::SkinnableComponent::PreloadSkinsInBackground({QStringLiteral("ViewContainerSkin")});
    Viewer::PreloadScreenSkins();
    _Stage = new Stage(_Window->contentItem(), _App, this);
    _App->SetStage(_Stage);
    Core::PopUpManager::Instance().SetRoot(_App);
    _App->setParentItem(_Window->contentItem()); // child creation: the view container
}

int ViewerRunner::LoadingImageCount() const
{
    if (!_Window) return 0;
    int loading = 0;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        // Screens hidden in the view cache are not waited for.
        if (!item->isVisible() && qobject_cast<Viewer::ContentView*>(item)) return;
        const QMetaObject* mo = item->metaObject();
        const int statusIndex = mo->indexOfProperty("status");
        if (statusIndex >= 0 && mo->indexOfProperty("progress") >= 0 &&
            mo->indexOfProperty("sourceSize") >= 0) {
            if (mo->property(statusIndex).read(item).toInt() == 2) // Image.Loading
                ++loading;
            else if (item->property("fading").toBool()) // a picture in, still fading in
                ++loading;
        }
        if (auto* map = qobject_cast<Viewer::MapView*>(item); map && map->IsLoading()) ++loading;
        const auto children = item->childItems();
        for (QQuickItem* child : children)
            visit(child);
    };
    visit(_Window->contentItem());
    return loading;
}

bool ViewerRunner::IsBusy() const
{
    return LoadingImageCount() > 0 ||
           Core::Platform::Services::Instance().BitmapLoader().PendingCount() > 0 ||
           (_App && _App->CurrentLoadingBox()) || Core::PopUpManager::Instance().LingeringCount() > 0 ||
           (_App && _App->Viewer() &&
            (_App->Viewer()->IsTransitionRunning() ||
             (_App->Viewer()->CurrentView() && _App->Viewer()->CurrentView()->HasUnplacedControls())));
}

void ViewerRunner::WhenSettled(int timeoutMs, std::function<void()> done)
{
    // Driven by frames: a picture that arrives, a box that fades, a layout that moves all draw a
    // frame, and every drawn frame looks again. Settled is a frame drawn with nothing left to wait
    // for. Where nothing draws, a slow look now and then keeps the wait from hanging.
    if (!_Window) return done();
    struct Wait
    {
        QMetaObject::Connection frames;
        QTimer* limit = nullptr;
        QTimer* fallback = nullptr;
        bool quietFrameAsked = false;
        bool finished = false;
    };
    auto wait = std::make_shared<Wait>();
    auto finish = [wait, done] {
        if (wait->finished) return;
        wait->finished = true;
        QObject::disconnect(wait->frames);
        wait->limit->deleteLater();
        wait->fallback->deleteLater();
        done();
    };
    auto look = [this, wait, finish](bool afterFrame) {
        if (wait->finished) return;
        if (IsBusy()) {
            wait->quietFrameAsked = false;
            return;
        }
        // Quiet: the picture is what the next frame draws.
        if (afterFrame && wait->quietFrameAsked) return finish();
        wait->quietFrameAsked = true;
        _Window->update();
    };
    wait->limit = new QTimer(this);
    wait->limit->setSingleShot(true);
    connect(wait->limit, &QTimer::timeout, this, finish);
    wait->limit->start(timeoutMs);
    wait->fallback = new QTimer(this);
    connect(wait->fallback, &QTimer::timeout, this, [look] { look(false); });
    wait->fallback->start(250);
    wait->frames = connect(
        _Window.get(), &QQuickWindow::frameSwapped, this, [look] { look(true); }, Qt::QueuedConnection);
    look(false);
}

int ViewerRunner::Run()
{
    if (_Options.mode == RunMode::Screenshot) {
        // One outcome per run: the first one decides the picture and the exit code.
        auto finished = std::make_shared<bool>(false);
        // Every fault code seen is printed on a line of its own.
        auto faults = std::make_shared<QStringList>();
        auto finish = [this, finished, faults](int code) {
            if (*finished) return;
            *finished = true;
            const QImage picture = _Window->grabWindow();
            if (picture.isNull() || !picture.save(_Options.screenshotFile)) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(_Options.screenshotFile));
                code = 1;
            }
            for (const QString& fault : std::as_const(*faults))
                std::fprintf(stderr, "%s\n", qPrintable(fault));
            QCoreApplication::exit(code);
        };
        // A fault that start-up outlived (an error record with the rest of the answer) is reported
        // beside the start content; any other fault makes the run a failure.
        auto failed = std::make_shared<bool>(false);
        auto completed = std::make_shared<bool>(false);
        connect(_App, &ViewerAppBase::startupCompleted, this, [this, finish, failed, completed] {
            *completed = true;
            WhenSettled(kSettleTimeoutMs, [finish, failed] { finish(*failed ? 1 : 0); });
        });
        connect(_App, &ViewerAppBase::faultShown, this,
                [this, finish, faults, failed, completed](const QString& code) {
                    faults->append(code);
                    if (*completed) *failed = true;
                    // Let the error screen or the message box draw before the picture is taken,
                    // unless the completion that follows closes it again.
                    WhenSettled(1000, [finish, failed, completed] {
                        if (!*completed || *failed) finish(1);
                    });
                });
        QTimer::singleShot(StartupTimeoutMs(), this, [finish, faults] {
            faults->append(QStringLiteral("Timeout"));
            finish(1);
        });
    }
    if (_Options.mode == RunMode::Crawl) {
        auto* crawler = new Crawler(*this, _Options.crawlDir, this);
        crawler->CompareWith(_Options.compareDir);
        crawler->Start();
    }
    if (_Options.mode == RunMode::Script) (new JourneyRunner(*this, _Options.scriptFile, this))->Start();
    return QGuiApplication::exec();
}

bool ViewerRunner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _Window.get() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_R && key->modifiers().testFlag(Qt::ControlModifier) && _Stage) {
            _Stage->TurnDevice(); // turn the simulated device a quarter clockwise
            return true;
        }
        if ((key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back) && _App) {
            if (_App->BackKeyPressed()) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Tavlo::App
