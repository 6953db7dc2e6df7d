/*
 * Turns one stored error code into a modal start-up failure screen: the code decides both the skin
 * state and the message. Picture, colour and button texts are exposed as properties, and their
 * setters signal only real changes. Button presses leave as signals, so retrying, exiting or
 * updating is up to whoever listens.
 */
#include "ErrorStartupScreen.h"

#include "AppTexts.h"
#include "Core/InputSink.h"
#include "Util/GlobalSettings.h"

namespace Tavlo::App {

ErrorStartupScreen::ErrorStartupScreen(const QString& errorCode, QQuickItem* parent)
    : Core::SkinnableComponent(parent), _ErrorCode(errorCode)
{
    setObjectName(QStringLiteral("errorStartupScreen"));
    setFlag(ItemIsFocusScope);
    // Modal: every tap its buttons do not take ends on this ground, beneath the skin, so nothing
    // behind the screen can be used while it is up.
    (new Core::InputSink(this))->setZ(-1);
}

// Has no equality check, unlike the setters below: each call invalidates the skin state. The
// message hangs on the same code and is notified through skinStateChanged.
void ErrorStartupScreen::setErrorCode(const QString& code)
{
    _ErrorCode = code;
    invalidateSkinState();
}

void ErrorStartupScreen::setStartupImage(const QUrl& image)
{
    if (_StartupImage == image) return;
    _StartupImage = image;
    emit startupImageChanged();
}

// The signal also serves backgroundQColor, which is derived from this value.
void ErrorStartupScreen::setBackgroundColor(quint32 color)
{
    if (_BackgroundColor == color) return;
    _BackgroundColor = color;
    emit backgroundColorChanged();
}

QString ErrorStartupScreen::getCurrentSkinState() const
{
    QString state = _ErrorCode == AppTexts::OldVersionCode ? QStringLiteral("oldVersion")
                                                           : QStringLiteral("connectionFail");
    if (Util::GlobalSettings::DeviceIsIOS()) state += QStringLiteral("_iphone");
    return state;
}

QString ErrorStartupScreen::message() const
{
    return AppTexts::Direct(_ErrorCode == AppTexts::OldVersionCode ? AppTexts::ErrorOldVersion
                                                                   : AppTexts::ErrorRetryRequest);
}

QString ErrorStartupScreen::retryLabel() const
{
    return AppTexts::Get(AppTexts::DialogRetry);
}
QString ErrorStartupScreen::exitLabel() const
{
    return AppTexts::Get(AppTexts::DialogExit);
}
QString ErrorStartupScreen::updateLabel() const
{
    return AppTexts::Get(AppTexts::DialogUpdate);
}

} // namespace Tavlo::App
