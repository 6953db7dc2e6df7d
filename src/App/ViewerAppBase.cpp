#include "ViewerAppBase.h"

#include "App/Language/English.h"
#include "AppTexts.h"
#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "BL/Controller.h"
#include "BL/GPS/MapSettings.h"
#include "BL/OfflineStart.h"
#include "Core/Motion.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Device.h"
#include "ErrorStartupScreen.h"
#include "ServiceAccess/Transfer/AppClientDataPostRequest.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/DeviceCredentials.h"
#include "ServiceAccess/Transfer/SelectedLanguageResponse.h"
#include "ServiceAccess/Transfer/SuccessResponse.h"
#include "Splash/DefaultSplashScreen.h"
#include "Splash/IPhoneSplashScreen.h"
#include "Stage.h"
#include "Util/Debug.h"
#include "Util/StringUtil.h"
#include "Util/Trace.h"
#include "Version.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/Debug.h"
#include "Viewer/Component/HintBox.h"
#include "Viewer/Component/LoadingBox.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/ViewContainer.h"

#include <QQuickWindow>
#include <QUuid>
#include <climits>
#include <stdexcept>
#include <utility>

namespace Tavlo::App {

using namespace Tavlo::ServiceAccess;

namespace {
const char* const kNoAppId = "ApplicationId must be set by the executable project!";
const char* const kLanguageExpected = "SelectedLanguageResponse is expected!";
const char* const kContentExpected = "ContentViewResponse is expected!";
const QString kTextInputSelector = QStringLiteral("TextInput");
const QString kMobileTextInputSkin = QStringLiteral("MobileTextInputSkin");
constexpr int kSoundLoops = INT_MAX; // 2^31 - 1 repetitions: for the rest of the app's life

// A stored device identifier this app can go on using: the 8-4-4-4-12 hexadecimal form (as made
// here, or in lower case).
bool IsDeviceIdentifier(const QString& text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}
} // namespace

ViewerAppBase::ViewerAppBase(QQuickItem* parent) : Core::SorviApplication(parent)
{
    // Only steps that need no build values stand here; the rest waits for Construct. setSize can
    // already run geometryChange, which then finds neither a viewer nor an error screen and does
    // nothing more.
    setObjectName(QStringLiteral("application"));
    // The application starts at the screen's size; the stage lays it out again once it is placed.
    setSize(Core::Platform::Services::Instance().DeviceInfo().Resolution());
}

Stage* ViewerAppBase::GetStage() const
{
    return _Stage;
}
Viewer::ViewContainer* ViewerAppBase::Viewer() const
{
    return _Viewer;
}
ErrorStartupScreen* ViewerAppBase::ErrorScreen() const
{
    return _ErrorStartupScreen;
}
Viewer::LoadingBox* ViewerAppBase::CurrentLoadingBox() const
{
    return _LoadingBox;
}
Viewer::HintBox* ViewerAppBase::CurrentHint() const
{
    return _GatheringHint;
}

ViewerAppBase::~ViewerAppBase()
{
    // Clears the global entry only when it is this object's own, so another registered application
    // stays registered.
    if (Util::GlobalSettings::Application() == this) Util::GlobalSettings::SetApplication(nullptr);
    // The handlers use members that are destroyed before QObject's destructor would cut the
    // connections, so they are cut here.
    if (_Constructed) disconnect(&BL::Controller::Instance(), nullptr, this, nullptr);
}

void ViewerAppBase::Construct()
{
    if (_Constructed) return;
    auto& services = Core::Platform::Services::Instance();
    Util::GlobalSettings::SetDeviceOS(services.DeviceInfo().OSText());

    InitializeAppParameters();
    Util::GlobalSettings::SetApplication(this); // message boxes from here on measure against it
    updateStyleDefinition(QStringLiteral("global"), QStringLiteral("backgroundColor"),
                          _ApplicationBackgroundColor);

    _Cookie = services.LocalStore().Open(STORE_NAME);
    _DeviceIdentifier = LoadDeviceIdentifier();

    if (Util::GlobalSettings::DebugEnabled)
        Util::Debug::SetDebugHandler([](const QString& text) { Viewer::Debug::ShowDebugMessageBox(text); });

    if (_AppId == 0) {
        Util::GlobalSettings::SetApplication(nullptr);
        throw std::runtime_error(kNoAppId);
    }
    _Constructed = true;
    // One client's pictures are never taken for another's.
    services.SetNetworkCacheScope(QString::number(qint64(_AppId)));
    // Unless the deployment names other imagery, the map shows the content service's own.
    BL::MapSettings::UseServiceDefaults(QUrl(Util::GlobalSettings::ServiceWSDL), _AppId);
    Initialize();
    OnStartupBatchSent();
}

QString ViewerAppBase::LoadDeviceIdentifier()
{
    // Made once, on the first start, and written to the device at once; a stored one is never
    // replaced. The service knows the device by it (a coupon is used once per device).
    const QString stored = _Cookie->Read(DEVICE_IDENTIFIER_KEY).toString();
    if (IsDeviceIdentifier(stored)) return stored;
    const QString made = Core::Platform::Services::Instance().UniqueId().NewId();
    // A store that could not be read may hold the identifier still: it is left as it is.
    if (_Cookie->ReadFailed()) {
        Util::Trace::Write(QStringLiteral("ViewerAppBase: the store ") + STORE_NAME +
                           QStringLiteral(" cannot be read; a device identifier for this run only"));
        return made;
    }
    _Cookie->Write(DEVICE_IDENTIFIER_KEY, made);
    if (!_Cookie->Flush())
        Util::Trace::Write(
            QStringLiteral("ViewerAppBase: the store ") + STORE_NAME +
            QStringLiteral(" cannot be written; the device identifier is kept for this run only"));
    return made;
}

void ViewerAppBase::Initialize()
{
    auto& controller = BL::Controller::Instance();
    if (BL::OfflineStart::Enabled()) BL::OfflineStart::Instance().Open(_AppId);
    connect(&controller, &BL::Controller::transferComplete, this, &ViewerAppBase::TransferCompleteHandler);
    connect(&controller, &BL::Controller::transferFault, this, &ViewerAppBase::TransferFaultHandler);

    auto credentials = std::make_shared<DeviceCredentials>();
    credentials->SetApplicationKey(APPLICATIONKEY);
    credentials->SetAppId(_AppId);
    credentials->SetOS(Util::GlobalSettings::DeviceOS());
    credentials->SetVersion(Version::VersionString);
    credentials->SetIdentifier(_DeviceIdentifier);
    controller.SetCredentials(credentials);
    controller.InitializeRequest();

    auto language = std::make_shared<ConfigureLanguageRequest>();
    language->SetAppId(_AppId);
    const QStringList preferred = Core::Platform::Services::Instance().DeviceInfo().PreferredLanguages();
    language->SetPreferredLanguages(preferred);
    controller.AddRequest(language, [this](const TransferDataPtr& r) { onSelectedLanguageResponse(r); });

    BL::AppSettingManager::Instance().AddAppSettingsRequest(_AppId);
    // Every text has a value before the service's table arrives, and keeps it when none does: in
    // the device's language until the service's table names the language of its texts.
    BL::AppStringTableManager::Instance().InitialStringTable(*BuiltInLanguageFor(preferred));
    BL::AppStringTableManager::Instance().AddStringTableRequest(_AppId);

    // Neither ContentId nor LanguageId: the app's start content.
    controller.AddRequiredRequest(std::make_shared<ContentViewRequest>(),
                                  [this](const TransferDataPtr& r) { onContentResponse(r); });

    _InitializeCompleteConnection =
        connect(&controller, &BL::Controller::transferComplete, this, &ViewerAppBase::onInitalizeComplete);
    controller.SendRequests();
}

void ViewerAppBase::onSelectedLanguageResponse(const TransferDataPtr& record)
{
    auto answer = std::dynamic_pointer_cast<SelectedLanguageResponse>(record);
    // The cast gives null for a null record as well as for one of another type, so both end in the
    // exception.
    if (!answer) throw std::runtime_error(kLanguageExpected);
    _SelectedLanguageId = answer->SelectedLanguageId();
}

void ViewerAppBase::onContentResponse(const TransferDataPtr& record)
{
    auto answer = std::dynamic_pointer_cast<ContentViewResponse>(record);
    const Util::XmlElement content = answer ? answer->ContentXML() : Util::XmlElement();
    // Without its "Content" there is no screen to show: a fault the guest sees, not a blank screen.
    if (content.IsNull()) throw std::runtime_error(kContentExpected);
    if (_IsInitializing) _StartContentArrived = true;
    if (_Viewer)
        _Viewer->ShowContent(content);
    else
        _InitialViewerContent = content; // shown once the container exists
}

void ViewerAppBase::onInitalizeComplete()
{
    disconnect(_InitializeCompleteConnection);
    // An error record came with this answer: start-up goes on with the records that arrived, but
    // not without its start content, which would leave the guest an empty screen; the error
    // screen then stays and Retry asks again.
    if (std::exchange(_StartupErrorRecord, false) && !_StartContentArrived) return;
    // The answer may come before the application is on the stage; the splash then stays until the
    // start content is in the container, so no empty frame comes between them.
    if (!_Viewer) {
        _AfterChildren.push_back([this] { FinishStartup(); });
        return;
    }
    FinishStartup();
}

// Also ends a successful retry, where an error screen may be up. The flag changes before the
// signal goes out, so listeners already see IsInitializing() as false.
void ViewerAppBase::FinishStartup()
{
    CloseSplashScreen();
    CloseErrorScreen();
    PlayBackgroundSound();
    _IsInitializing = false;
    emit startupCompleted();
}

void ViewerAppBase::onCreationComplete()
{
    CreateChildren();
}

void ViewerAppBase::CreateChildren()
{
    if (_Viewer) return;
    _Viewer = new Viewer::ViewContainer(this);
    connect(_Viewer, &Viewer::ViewContainer::contentSelected, this, &ViewerAppBase::ContentSelectedHandler);
    connect(_Viewer, &Viewer::ViewContainer::dataSubmitted, this, &ViewerAppBase::DataSubmittedHandler);
    connect(_Viewer, &Viewer::ViewContainer::contentFailed, this, &ViewerAppBase::ContentFailedHandler);
    LayoutViewer();
    _Viewer->SetTransitionsEnabled(!Core::Motion::Reduced());
    RegisterApplicationControls(*_Viewer);
    updateStyleDefinition(kTextInputSelector, SkinClassStyle, kMobileTextInputSkin);
    _Viewer->createSkin();
    if (_InitialViewerContent) {
        const Util::XmlElement content = *_InitialViewerContent;
        _InitialViewerContent.reset();
        _Viewer->ShowContent(content);
    }
    for (auto& then : std::exchange(_AfterChildren, {}))
        then();
}

void ViewerAppBase::LayoutViewer()
{
    if (!_Viewer) return;
    // Laid out in layout units, drawn at the scale factor: it covers the application exactly.
    const double scale = viewerScaleFactor();
    // An item scales around its centre by default, which would shift it. With the top left as
    // origin, a width of 1080 at scale 1.6 gives 675 layout units, drawn as 1080 again from the
    // left edge.
    _Viewer->setTransformOrigin(QQuickItem::TopLeft);
    _Viewer->setScale(scale);
    _Viewer->setSize({width() / scale, height() / scale});
}

void ViewerAppBase::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    Core::SorviApplication::geometryChange(newGeometry, oldGeometry);
    // A mere move changes no layout.
    if (newGeometry.size() == oldGeometry.size()) return;
    LayoutViewer();
    // The error screen is a direct child without the viewer's scale, so it takes the application's
    // size undivided.
    if (_ErrorStartupScreen) _ErrorStartupScreen->setSize(size());
}

void ViewerAppBase::OrientationChange()
{
    if (_Viewer) _Viewer->OrientationChange();
}

void ViewerAppBase::TransferCompleteHandler()
{
    _ContentRequestPending = false;
    RemoveLoadingBox();
    _DataSubmittedCallback = {};
}

void ViewerAppBase::TransferFaultHandler(const QString& errorCode)
{
    _ContentRequestPending = false;
    RemoveLoadingBox();
    if (_IsInitializing) {
        // "OldVersion" ends start-up for good. Any other error record is followed by the rest of
        // its answer and its completion, which closes the error screen again; a failure without an
        // answer has no completion, so the screen stays until the user chooses.
        if (errorCode == AppTexts::OldVersionCode)
            disconnect(_InitializeCompleteConnection);
        else
            _StartupErrorRecord = true;
        if (!_Viewer)
            _AfterChildren.push_back([this, errorCode] { StartupFault(errorCode); });
        else
            StartupFault(errorCode);
        return;
    }
    if (Util::GlobalSettings::DebugEnabled) {
        ShowRetryMessage(QStringLiteral("Error: ") + errorCode + QStringLiteral(" - Retry?"));
    } else if (errorCode == AppTexts::OldVersionCode) {
        auto* box = new Viewer::MessageBox;
        connect(box, &Viewer::MessageBox::okClick, this, &ViewerAppBase::NavigateToAppStore);
        box->Show(AppTexts::Direct(AppTexts::ErrorOldVersion), Viewer::MessageBox::BUTTON_OK);
    } else if (BL::OfflineStart::Instance().Offline()) {
        Util::Trace::Write(QStringLiteral("ViewerAppBase: offline, the service cannot be reached: ") +
                           errorCode);
        ShowRetryMessage(AppTexts::NonEmpty(AppTexts::ErrorOffline));
    } else {
        ShowRetryMessage(AppTexts::Direct(AppTexts::ErrorRetryRequest));
    }
    emit faultShown(errorCode);
}

void ViewerAppBase::StartupFault(const QString& errorCode)
{
    // The error screen is up before the splash closes, so the bare application does not show
    // between them. _IsInitializing stays true, which lets Retry connect the end of start-up
    // again.
    ShowErrorScreen(errorCode);
    CloseSplashScreen();
    emit faultShown(errorCode);
}

// Yes sends again, no ends the application.
void ViewerAppBase::ShowRetryMessage(const QString& message)
{
    auto* box = new Viewer::MessageBox;
    connect(box, &Viewer::MessageBox::yesClick, this, &ViewerAppBase::Retry);
    connect(box, &Viewer::MessageBox::noClick, this, &ViewerAppBase::ExitApp);
    box->Show(message, Viewer::MessageBox::BUTTON_YESNO);
}

void ViewerAppBase::ContentFailedHandler(const QString& message)
{
    // A screen that could not be built is not shown; the user may ask for it again.
    Util::Trace::Write(QStringLiteral("ViewerAppBase: content failed: ") + message);
    _ContentRequestPending = false;
    RemoveLoadingBox();
    ShowRetryMessage(Util::GlobalSettings::DebugEnabled
                         ? QStringLiteral("Error: ") + message + QStringLiteral(" - Retry?")
                         : AppTexts::Direct(AppTexts::ErrorRetryRequest));
    emit faultShown(message);
}

void ViewerAppBase::ShowErrorScreen(const QString& errorCode)
{
    // A further fault during start-up only changes the code on the screen already up, so its
    // connections are not made twice.
    if (_ErrorStartupScreen) {
        _ErrorStartupScreen->setErrorCode(errorCode);
        return;
    }
    auto* screen = new ErrorStartupScreen(errorCode);
    screen->setStartupImage(_ErrorStartupImage);
    screen->setBackgroundColor(_StartupBackgroundColor);
    connect(screen, &ErrorStartupScreen::retryConnection, this, &ViewerAppBase::Retry);
    connect(screen, &ErrorStartupScreen::navigateToStore, this, &ViewerAppBase::NavigateToAppStore);
    connect(screen, &ErrorStartupScreen::exitApp, this, &ViewerAppBase::ExitApp);
    screen->setZ(1e5); // above everything but the pop-up layer, so a retry's loading box shows
    // The parent item puts the screen into the scene, the QObject parent owns it. Its size is set
    // by hand because geometryChange only passes on later changes.
    screen->setParentItem(this);
    screen->setParent(this);
    screen->setSize(size());
    screen->createSkin();
    _ErrorStartupScreen = screen;
    screen->forceActiveFocus(); // keys, the back key among them, end at the screen
}

void ViewerAppBase::CloseErrorScreen()
{
    if (!_ErrorStartupScreen) return;
    ErrorStartupScreen* screen = _ErrorStartupScreen;
    // Cleared at once, so IsModalShown no longer counts the screen. The object itself goes later,
    // because one of its own signals may still be running.
    _ErrorStartupScreen = nullptr;
    screen->disconnect(this);
    screen->setParentItem(nullptr);
    screen->deleteLater();
}

void ViewerAppBase::CloseSplashScreen()
{
    if (IPhoneSplashScreen* splash = IPhoneSplashScreen::Instance()) splash->CloseSplashScreen();
    if (DefaultSplashScreen* splash = DefaultSplashScreen::Instance()) splash->CloseSplashScreen();
}

void ViewerAppBase::ShowLoadingBox()
{
    RemoveLoadingBox();
    _LoadingBox = new Viewer::LoadingBox;
    _LoadingBox->Open();
    connect(_LoadingBox, &Viewer::LoadingBox::backKeyPressed, this, &ViewerAppBase::BackKeyPressed);
    // The title bar's back button stays a way out while a screen is being fetched.
    _LoadingBox->SetBackArea([this]() -> QRectF {
        if (!_ContentRequestPending || !_Viewer || !_Viewer->CurrentView()) return {};
        auto* titleBar = qobject_cast<Core::SkinnableComponent*>(_Viewer->CurrentView()->TitlebarControl());
        QQuickItem* button = titleBar ? titleBar->skinPart(QStringLiteral("buttonBack")) : nullptr;
        if (!button || !button->isVisible()) return {};
        return button->mapRectToScene(button->boundingRect());
    });
}

void ViewerAppBase::RemoveLoadingBox()
{
    if (Viewer::LoadingBox* box = _LoadingBox) {
        // Forgotten before it is closed, so a call that comes back here during Close finds nothing
        // to do.
        _LoadingBox = nullptr;
        box->Close();
    }
}

bool ViewerAppBase::IsModalShown() const
{
    return _ErrorStartupScreen || Core::PopUpManager::Instance().HasModal();
}

bool ViewerAppBase::BackKeyPressed()
{
    // The error screen's Retry and Exit are both answers: the key waits for one of them.
    if (_ErrorStartupScreen) return true;
    if (auto* box = qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top())) {
        box->BackKeyPressed();
        return true;
    }
    if (_ContentRequestPending) {
        CancelContentRequest();
        return true;
    }
    if (IsModalShown()) return true;
    // Back while a menu entry waits for the position: the guest no longer wants that screen.
    if (_Gathering) {
        CancelGathering();
        return true;
    }
    return _Viewer && _Viewer->BackKeyPressed();
}

void ViewerAppBase::CancelContentRequest()
{
    // The screen shown stays; the answer, should it still come, is not used.
    Util::Trace::Write(QStringLiteral("ViewerAppBase: content request cancelled: ") +
                       QString::number(_CurrentRequestingContentId));
    _ContentRequestPending = false;
    CancelGathering(); // a menu entry still waiting for the position: its hint goes too
    BL::Controller::Instance().CancelRequests();
    RemoveLoadingBox();
    _CurrentRequestingContentId = -1;
}

void ViewerAppBase::Retry()
{
    if (_IsInitializing) {
        _StartupErrorRecord = false;
        disconnect(_InitializeCompleteConnection);
        _InitializeCompleteConnection =
            connect(&BL::Controller::Instance(), &BL::Controller::transferComplete, this,
                    &ViewerAppBase::onInitalizeComplete);
    } else {
        // A content request asked again can be given up again; a submission cannot.
        _ContentRequestPending = _LastBatchIsContent;
    }
    ShowLoadingBox();
    BL::Controller::Instance().SendRequests();
}

void ViewerAppBase::NavigateToAppStore()
{
    auto& opener = Core::Platform::Services::Instance().UrlOpener();
    if (Util::GlobalSettings::DeviceIsIOS() && !Util::StringUtil::IsNullOrEmpty(_AppleStoreAppUrl))
        opener.Open(QUrl(_AppleStoreAppUrl));
    else if (Util::GlobalSettings::DeviceIsAndroid() &&
             !Util::StringUtil::IsNullOrEmpty(_AndroidMarketAppUrl))
        opener.Open(QUrl(_AndroidMarketAppUrl));
    // The application ends in every case, also when no store address is set for the platform.
    ExitApp();
}

void ViewerAppBase::ExitApp()
{
    // A pending submission is forgotten first, so its form is not called while the application
    // ends.
    _DataSubmittedCallback = {};
    Core::Platform::Services::Instance().AppExit().Exit(0);
}

void ViewerAppBase::ContentSelectedHandler(double contentId, const QStringList& paramKeys)
{
    _CurrentRequestingContentId = contentId;
    _ContentRequestPending = true;
    // A new selection replaces a gathering still in flight; each gathering asks for its own id.
    CancelGathering();
    if (!paramKeys.isEmpty()) {
        auto* device = new Device(this);
        _Gathering = device;
        connect(device, &Device::contentRequestParamsCreated, this,
                [this, device, contentId](const QList<Util::XmlElement>& parameters) {
                    if (_Gathering != device) return; // cancelled meanwhile
                    CancelGathering();
                    RequestContent(contentId, parameters);
                });
        // Waiting for a position can take a while: the guest sees that the tap was taken, and the
        // screen stays usable (back cancels the wait).
        _GatheringHint = new Viewer::HintBox(AppTexts::NonEmpty(AppTexts::GpsSearching));
        _GatheringHint->Open();
        device->CreateContentRequestParameters(paramKeys);
        return;
    }
    RequestContent(contentId, {});
}

void ViewerAppBase::CancelGathering()
{
    if (QObject* gathering = _Gathering) {
        _Gathering = nullptr;
        gathering->deleteLater(); // it may be the caller
    }
    if (Viewer::HintBox* hint = _GatheringHint) {
        _GatheringHint = nullptr;
        hint->Close();
    }
}

void ViewerAppBase::RequestContent(double contentId, const QList<Util::XmlElement>& parameters)
{
    _ContentRequestPending = true;
    _LastBatchIsContent = true;
    ShowLoadingBox();
    auto request = std::make_shared<ContentViewRequest>();
    request->SetContentId(contentId);
    request->SetLanguageId(_SelectedLanguageId);
    for (const Util::XmlElement& parameter : parameters)
        request->AddParameterXML(parameter);
    BL::Controller::Instance().SendRequiredRequest(
        request, [this](const TransferDataPtr& r) { onContentResponse(r); });
}

void ViewerAppBase::DataSubmittedHandler(double contentId, const Util::XmlElement& dataXML,
                                         const std::function<void(bool)>& callback)
{
    // Once sent, a submission is not given up: the back key waits for its outcome.
    _ContentRequestPending = false;
    _LastBatchIsContent = false;
    ShowLoadingBox();
    _DataSubmittedCallback = callback;
    auto request = std::make_shared<AppClientDataPostRequest>();
    request->SetContentId(contentId);
    request->SetData(dataXML);
    // Every answer ends the submission once: success, or "not accepted" for a refusal, an error
    // record or no record at all. A failure without answer keeps the callback for the retry.
    BL::Controller::Instance().SendRequestWithOutcome(
        request, [this](const TransferDataPtr& r) { DataSubmittedResponseHandler(r); });
}

void ViewerAppBase::DataSubmittedResponseHandler(const TransferDataPtr& record)
{
    const bool accepted = std::dynamic_pointer_cast<SuccessResponse>(record) != nullptr;
    if (auto callback = std::exchange(_DataSubmittedCallback, {})) callback(accepted);
    if (accepted) return;
    // The form keeps what was typed; the guest is told that it was not taken.
    Util::Trace::Write(QStringLiteral("ViewerAppBase: submission not accepted"));
    auto* box = new Viewer::MessageBox;
    box->Show(AppTexts::NonEmpty(AppTexts::ErrorSubmissionRefused), Viewer::MessageBox::BUTTON_OK);
}

void ViewerAppBase::PlayBackgroundSound()
{
    if (_SoundStarted) return;
    // Set before the settings are looked at, so the decision is made once: with music disabled or
    // a sound id of -1, later calls do not ask again.
    _SoundStarted = true;
    auto& settings = BL::AppSettingManager::Instance();
    if (!settings.isBackgroundMusicEnabled() || settings.backgroundSoundId() == -1) return;
    const QUrl url(settings.GetMediaItemURL(settings.backgroundSoundId()));
    if (url.isEmpty()) return; // no media address known: nothing to stream
    _Sound = Core::Platform::Services::Instance().SoundPlayer().Load(url, this);
    // Load errors are ignored: the app simply stays silent.
    connect(_Sound, &Core::Platform::ISound::loadProgress, this, [this](double secondsLoaded) {
        // The limit itself is not enough: with the initial 20, playing starts at 20.5 seconds
        // loaded but not at 20. Progress goes on being reported, so the flag keeps Play from being
        // called again.
        if (secondsLoaded > _SoundBufferTime && !_SoundIsPlaying && _Sound) {
            _SoundIsPlaying = true;
            _Sound->Play(kSoundLoops);
        }
    });
}

double ViewerAppBase::viewerScaleFactor() const
{
    // A negative value means not yet worked out; a build class may set its own factor beforehand.
    // Otherwise the density class is divided once and kept, so 320 gives 1.6. The divisor is a
    // floating-point number, as whole-number division would give 1.
    if (_CurrentScalingFactor < 0) {
        auto* self = const_cast<ViewerAppBase*>(this);
        self->_CurrentScalingFactor =
            Core::Platform::Services::Instance().DeviceInfo().DensityClass() / 200.0;
    }
    return _CurrentScalingFactor;
}

void ViewerAppBase::SetAllowLandscape(bool allow)
{
    // Only a real change is announced. The stage follows on the next frame, when onEnterFrame
    // reads the flag.
    if (_AllowLandscape == allow) return;
    _AllowLandscape = allow;
    emit allowLandscapeChanged();
}

void ViewerAppBase::SetStage(Stage* stage)
{
    // The former stage must no longer reach this object. Null is allowed and takes the application
    // off the stage, after which onEnterFrame returns early.
    if (_Stage) _Stage->disconnect(this);
    _Stage = stage;
    if (!stage) return;
    connect(stage, &Stage::resized, this, &ViewerAppBase::OrientationChange);
    // The policy runs per frame; a turned device must bring a frame even when nothing else moves.
    connect(stage, &Stage::deviceOrientationChanged, this, [this] {
        if (window()) window()->update();
    });
}

ScreenOrientation ViewerAppBase::portraitOrientation()
{
    // Worked out once, on the first call with a stage, and then kept as the fixed reference while
    // the stage turns. Without a stage the answer is Default and is not stored, so a later call
    // tries again.
    if (!_PortraitOrientation && _Stage) {
        _PortraitOrientation =
            OrientationPolicy::PortraitOrientation(_Stage->WiderThanTall(), _Stage->Orientation());
        Util::Trace::Write(QStringLiteral("Portrait-Orientation: ") +
                           OrientationPolicy::Name(*_PortraitOrientation));
    }
    return _PortraitOrientation.value_or(ScreenOrientation::Default);
}

void ViewerAppBase::onEnterFrame()
{
    if (!_Stage || !window()) return; // only while the application is on the stage
    // Keys go to the application unless something that takes focus has it.
    QQuickItem* focus = window()->activeFocusItem();
    // With nothing focused, the window reports no item or its own content item. Another item's
    // focus, such as a text input's, is left alone.
    if (!focus || focus == window()->contentItem()) forceActiveFocus();

    const ScreenOrientation portrait = portraitOrientation();
    ScreenOrientation wanted = ScreenOrientation::Unknown;
    // With landscape off, the device's position is ignored and the stage is held at its portrait
    // orientation.
    if (_AllowLandscape)
        wanted = OrientationPolicy::ConvertDeviceOrientationToScreenOrientation(
            _Stage->GetDeviceOrientation(), portrait);
    else
        wanted = portrait;
    // Unknown leaves the stage as it is. Comparing with the current orientation keeps this
    // per-frame method from setting and tracing the same value again and again.
    if (wanted != ScreenOrientation::Unknown && wanted != _Stage->Orientation()) {
        Util::Trace::Write(QStringLiteral("Device: ") +
                           OrientationPolicy::Name(_Stage->GetDeviceOrientation()) +
                           QStringLiteral(" - Orientation: ") + OrientationPolicy::Name(wanted));
        _Stage->SetOrientation(wanted);
    }
}

} // namespace Tavlo::App
