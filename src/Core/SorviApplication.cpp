/*
 * Keeps the newest application object as the shared instance and ties its per-frame callback to
 * the window it is shown in. A scene change reaches itemChange, which hands the window to
 * connectFrames; frames swapped there then run onEnterFrame. Style values sit in a two-level map,
 * and skin choices also go to the base class.
 */
#include "SorviApplication.h"

#include "Platform/Services.h"
#include "Util/Trace.h"

#include <QQuickWindow>
#include <stdexcept>

namespace Tavlo::Core {

namespace {
const char* const kNotInitialized = "Application instance not initialized!";
const char* const kAbstract = "Abstract method definition!";
} // namespace

SorviApplication::SorviApplication(QQuickItem* parent) : SkinnableComponent(parent)
{
    _Instance = this;
    _FrameHook = !isIOS() && !isAndroid();
}

SorviApplication::~SorviApplication()
{
    // A later object may have taken over as the instance, and its registration must survive this
    // destructor.
    if (_Instance == this) _Instance = nullptr;
}

SorviApplication* SorviApplication::instance()
{
    if (!_Instance) throw std::runtime_error(kNotInitialized);
    return _Instance;
}

bool SorviApplication::isIOS()
{
    const auto& info = Platform::Services::Instance().DeviceInfo();
    return !info.OSText().contains(u"Windows") && info.RuntimeVersionText().contains(u"IOS");
}

bool SorviApplication::isAndroid()
{
    const auto& info = Platform::Services::Instance().DeviceInfo();
    return !info.OSText().contains(u"Windows") && info.RuntimeVersionText().contains(u"AND");
}

double SorviApplication::scaleFactor() const
{
    throw std::runtime_error(kAbstract);
}

void SorviApplication::onEnterFrame()
{
}

void SorviApplication::updateStyleDefinition(const QString& selector, const QString& styleName,
                                             const QVariant& value)
{
    _Styles[selector].insert(styleName, value);
}

void SorviApplication::updateSkinClass(const QString& selector, const QUrl& skin)
{
    updateStyleDefinition(selector, SkinClassStyle, skin);
    // Overrides are keyed by skin class name, so selector "TextInput" becomes "TextInputSkin".
    SkinnableComponent::SetSkinOverride(selector + QStringLiteral("Skin"), skin);
}

QVariant SorviApplication::style(const QString& selector, const QString& styleName) const
{
    return _Styles.value(selector).value(styleName);
}

void SorviApplication::itemChange(ItemChange change, const ItemChangeData& value)
{
    SkinnableComponent::itemChange(change, value);
    if (change == ItemSceneChange) connectFrames(value.window);
}

void SorviApplication::connectFrames(QQuickWindow* window)
{
    // Dropped first, so a move between windows cannot leave the old one still driving
    // onEnterFrame.
    disconnect(_FrameConnection);
    if (!window || !_FrameHook) return;
    // With `this` as context the lambda runs on this object's thread, even if a render thread
    // emits the signal. Exceptions must not travel through Qt's signal dispatch, so they end here
    // as a trace.
    _FrameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        try {
            onEnterFrame();
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("SorviApplication:onEnterFrame: ") +
                               QString::fromUtf8(e.what()));
        }
    });
}

} // namespace Tavlo::Core
