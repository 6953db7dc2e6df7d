#pragma once
// ViewerAppBase: the application object of the viewer. Gives the device its identity, sends the
// start-up batch, keeps the splash screen until the answers are in, creates the view container
// and turns its requests (show a content, submit data) into service requests. Owns the fault
// policy (error screen during start-up, message boxes afterwards), the loading box, the background
// music, the orientation policy and the viewer scale factor.
//
// Build classes set their values in InitializeAppParameters and call Construct() at the end of
// their constructor (a base constructor cannot reach the build class's override).
#include "Core/Platform/ILocalStore.h"
#include "Core/Platform/ISoundPlayer.h"
#include "Core/SorviApplication.h"
#include "OrientationPolicy.h"
#include "ServiceAccess/Transfer/TransferData.h"
#include "Util/GlobalSettings.h"
#include "Util/Xml.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tavlo::Viewer {
class ViewContainer;
class HintBox;
class LoadingBox;
class MessageBox;
} // namespace Tavlo::Viewer

namespace Tavlo::App {

class ErrorStartupScreen;
class Stage;

class ViewerAppBase : public Core::SorviApplication, public Util::IScalingViewerApplication
{
    Q_OBJECT
    Q_PROPERTY(bool AllowLandscape READ AllowLandscape WRITE SetAllowLandscape NOTIFY allowLandscapeChanged)
    Q_PROPERTY(QColor backgroundQColor READ backgroundQColor CONSTANT FINAL)

public:
    static inline const QString APPLICATIONKEY = QStringLiteral("App");
    static inline const QString STORE_NAME = QStringLiteral("Sorvi-Tavlo");
    static inline const QString DEVICE_IDENTIFIER_KEY = QStringLiteral("DeviceIdentifier");

    explicit ViewerAppBase(QQuickItem* parent = nullptr);
    ~ViewerAppBase() override;

    // The construction steps after the build values; raises "ApplicationId must be set by the
    // executable project!" when the build class set no application id.
    void Construct();

    // IScalingViewerApplication
    double viewerScaleFactor() const override;
    double scaleFactor() const override { return viewerScaleFactor(); }
    double applicationWidth() const override { return width(); }
    double applicationHeight() const override { return height(); }

    bool AllowLandscape() const { return _AllowLandscape; }
    void SetAllowLandscape(bool allow);
    QColor backgroundQColor() const { return QColor::fromRgb(_ApplicationBackgroundColor); }

    // The stage the app is shown on (set by the runtime before the app is placed on it).
    void SetStage(Stage* stage);
    Stage* GetStage() const;
    ScreenOrientation portraitOrientation();

    void onEnterFrame() override;

    // State, for the runtime and for tests.
    bool IsInitializing() const { return _IsInitializing; }
    double AppId() const { return _AppId; }
    QString DeviceIdentifier() const { return _DeviceIdentifier; }
    double SelectedLanguageId() const { return _SelectedLanguageId; }
    Viewer::ViewContainer* Viewer() const;
    ErrorStartupScreen* ErrorScreen() const;
    Viewer::LoadingBox* CurrentLoadingBox() const;
    // The hint shown while a menu entry waits for the position; nullptr otherwise.
    Viewer::HintBox* CurrentHint() const;
    bool SoundIsPlaying() const { return _SoundIsPlaying; }
    Core::Platform::ISound* Sound() const { return _Sound; }
    QString SplashScaleMode() const { return _SplashScaleMode; }
    QString AppleStoreAppUrl() const { return _AppleStoreAppUrl; }
    QString AndroidMarketAppUrl() const { return _AndroidMarketAppUrl; }

    // Whether the error screen or a modal box is up: it takes all input meanwhile.
    bool IsModalShown() const;
    // The device's back key; true when the key was used. A message box takes it as its cancelling
    // button; a content request in flight is given up (the screen shown stays); the error screen
    // and a submission in flight use it up; otherwise the view container goes back.
    bool BackKeyPressed();
    // Whether a content request (or the gathering of its parameters) is on its way.
    bool IsContentRequestPending() const { return _ContentRequestPending; }

    // The user's answers (also reached from the error screen and the fault message boxes).
    void Retry();
    void NavigateToAppStore();
    void ExitApp();

signals:
    void allowLandscapeChanged();
    // Start-up has completed (the splash screen is closed, the start content handed over).
    void startupCompleted();
    // A fault dialog or the error screen is up: the code it shows.
    void faultShown(const QString& errorCode);

protected:
    // The build hook: sets the build values. Empty here.
    virtual void InitializeAppParameters() {}
    // Registers the application's own control classes with the view container.
    virtual void RegisterApplicationControls(Viewer::ViewContainer& viewer) {}
    // Runs once the start-up batch is on its way: work the first screen needs but the request
    // does not goes here, so it overlaps the service's answer.
    virtual void OnStartupBatchSent() {}

    QString skinClassName() const override { return QStringLiteral("ViewerAppSkin"); }
    void onCreationComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

    // Build values.
    double _AppId = 0;
    QString _AppleStoreAppUrl;
    QString _AndroidMarketAppUrl;
    quint32 _StartupBackgroundColor = 0xFFFFFF;
    quint32 _ApplicationBackgroundColor = 0xFFFFFF;
    QUrl _ErrorStartupImage;
    QString _SplashScaleMode = QStringLiteral("letterbox");
    double _CurrentScalingFactor = -1;
    double _SoundBufferTime = 20; // seconds loaded before the music starts

private:
    void Initialize();
    QString LoadDeviceIdentifier();
    void CreateChildren();
    void LayoutViewer();
    void onSelectedLanguageResponse(const ServiceAccess::TransferDataPtr& record);
    void onContentResponse(const ServiceAccess::TransferDataPtr& record);
    void onInitalizeComplete();
    void FinishStartup();
    void StartupFault(const QString& errorCode);
    void TransferCompleteHandler();
    void TransferFaultHandler(const QString& errorCode);
    void ContentSelectedHandler(double contentId, const QStringList& paramKeys);
    void RequestContent(double contentId, const QList<Util::XmlElement>& parameters);
    // Ends a gathering of request parameters (nothing is sent for it) and its hint.
    void CancelGathering();
    void DataSubmittedHandler(double contentId, const Util::XmlElement& dataXML,
                              const std::function<void(bool)>& callback);
    void DataSubmittedResponseHandler(const ServiceAccess::TransferDataPtr& record);
    void ContentFailedHandler(const QString& message);
    void ShowLoadingBox();
    void CancelContentRequest();
    void RemoveLoadingBox();
    void ShowErrorScreen(const QString& errorCode);
    void CloseErrorScreen();
    void CloseSplashScreen();
    void ShowRetryMessage(const QString& message);
    void PlayBackgroundSound();
    void OrientationChange();

    bool _Constructed = false;
    QString _DeviceIdentifier;
    bool _IsInitializing = true;
    std::unique_ptr<Core::Platform::ILocalStoreFile> _Cookie;
    double _SelectedLanguageId = 1;
    QPointer<ErrorStartupScreen> _ErrorStartupScreen;
    QPointer<Viewer::ViewContainer> _Viewer;
    std::optional<Util::XmlElement> _InitialViewerContent;
    bool _StartContentArrived = false; // a start content came during start-up
    bool _StartupErrorRecord = false;  // a fault during start-up that its completion may follow
    // Start-up outcomes that came before the children were made; they follow the start content.
    std::vector<std::function<void()>> _AfterChildren;
    QPointer<Viewer::LoadingBox> _LoadingBox;
    std::function<void(bool)> _DataSubmittedCallback;
    double _CurrentRequestingContentId = -1;
    bool _ContentRequestPending = false;
    bool _LastBatchIsContent = false; // what a retry sends again
    QPointer<QObject> _Gathering;     // the Device gathering request parameters, while it runs
    QPointer<Viewer::HintBox> _GatheringHint;
    bool _AllowLandscape = false;
    std::optional<ScreenOrientation> _PortraitOrientation;
    QPointer<Core::Platform::ISound> _Sound;
    bool _SoundIsPlaying = false;
    bool _SoundStarted = false;
    QPointer<Stage> _Stage;
    QMetaObject::Connection _InitializeCompleteConnection;
};

} // namespace Tavlo::App
