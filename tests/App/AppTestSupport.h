#pragma once
// What the application's tests share: fake platform services, one QML engine with the skins, a
// window to place the app on, and fresh singletons for every test.
#include "App/Language/German.h"
#include "App/Stage.h"
#include "App/ViewerAppBase.h"
#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "BL/Controller.h"
#include "Core/Platform/Fakes.h"
#include "Core/PopUpManager.h"
#include "Core/SkinnableComponent.h"
#include "Util/Debug.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/ViewerLibrary.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

namespace AppTest {

using namespace Tavlo;
using namespace Tavlo::Core::Platform;

struct Fakes
{
    std::shared_ptr<FakeLocalStore> store = std::make_shared<FakeLocalStore>();
    std::shared_ptr<FakeUniqueId> ids = std::make_shared<FakeUniqueId>();
    std::shared_ptr<FakeDeviceInfo> device = std::make_shared<FakeDeviceInfo>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeAppExit> exit = std::make_shared<FakeAppExit>();
    std::shared_ptr<FakeSoundPlayer> sound = std::make_shared<FakeSoundPlayer>();

    void Install()
    {
        auto& s = Services::Instance();
        s.SetLocalStore(store);
        s.SetUniqueId(ids);
        s.SetDeviceInfo(device);
        s.SetUrlOpener(opener);
        s.SetAppExit(exit);
        s.SetSoundPlayer(sound);
    }
};

// Once per test program: the engine and the skins.
inline QQmlEngine& Engine()
{
    static QQmlEngine* engine = [] {
        auto* e = new QQmlEngine;
        e->addImportPath(QStringLiteral("qrc:/qt/qml"));
        Core::SkinnableComponent::SetDefaultEngine(e);
        Viewer::MessageBoxButton::RegisterQmlTypes();
        Viewer::InitializeViewerLibrary();
        Core::SkinnableComponent::AddSkinSearchPath(QStringLiteral("qrc:/qt/qml/Tavlo/App/"));
        return e;
    }();
    return *engine;
}

// Fresh singletons and switches for a test.
inline void ResetWorld()
{
    Engine();
    Core::PopUpManager::Instance().SetRoot(nullptr);
    BL::Controller::ResetForTest();
    BL::AppSettingManager::Reset();
    BL::AppStringTableManager::ResetForTest();
    BL::AppStringTableManager::Instance().InitialStringTable(App::German());
    Viewer::InitializeViewerLibrary(); // hands skins the fresh settings
    Util::Debug::ResetForTests();
    Util::GlobalSettings::DebugEnabled = false;
    Util::GlobalSettings::ViewerRunsInPreviewMode = false;
    Util::GlobalSettings::ServiceRequestTimeout = 10;
}

// Puts the app on the window as the runtime does: stage, pop-up layer, then the child creation.
inline App::Stage* Place(App::ViewerAppBase* app, QQuickWindow* window)
{
    auto* stage = new App::Stage(window->contentItem(), app, app);
    app->SetStage(stage);
    Core::PopUpManager::Instance().SetRoot(app);
    app->setParentItem(window->contentItem());
    return stage;
}

} // namespace AppTest
