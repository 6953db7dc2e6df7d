// The content builder: a content element to a screen of real controls with their skins, offscreen.
#include "BL/AppSettingManager.h"
#include "Core/SkinnableComponent.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/Xml.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"
#include "Viewer/ViewerLibrary.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstring>
#include <memory>

using namespace Tavlo;

namespace {
struct Screen
{
    Screen()
    {
        Viewer::InitializeViewerLibrary();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Core::SkinnableComponent::SetDefaultEngine(&engine);
        BL::AppSettingManager::Instance().HandleResponse(std::make_shared<ServiceAccess::SettingsResponse>());
        window.resize(480, 800);
        container = new Viewer::ViewContainer(window.contentItem());
        container->setSize({480, 800});
        window.show();
        QElapsedTimer clock;
        clock.start();
        while (!container->isCreationComplete() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QQmlEngine engine;
    QQuickWindow window;
    Viewer::ViewContainer* container = nullptr;
};
} // namespace

// The QML engine's garbage-collected memory looks leaked to LeakSanitizer: leaks are not checked here.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    // Never destroyed: the process ends without tearing down the engine under the fuzzer.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen& screen = *new Screen;
    const Util::XmlElement content = Util::XmlElement::Parse(reinterpret_cast<const char*>(data), size);
    if (!content || std::strcmp(content.NameUtf8(), "Content") != 0) return 0;
    screen.container->ShowContent(content);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Each input on its own: the screens it made leave the cache and are deleted.
    screen.container->ClearViewStack();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
