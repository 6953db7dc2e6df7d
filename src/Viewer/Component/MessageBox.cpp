/*
 * Shows a message with a set of buttons and gives a single answer. Show stores both strings before
 * it creates the skin, so the skin finds them ready. Button presses and keys both end in Close,
 * where _Closed lets only the first through. While the box is enabled and open, the button set
 * also serves as the name of the skin state.
 */
#include "MessageBox.h"

#include "BL/AppStringTableManager.h"
#include "Core/Motion.h"
#include "Core/PopUpManager.h"
#include "MessageBoxButton.h"
#include "Util/GlobalSettings.h"

#include <QKeyEvent>

namespace Tavlo::Viewer {

namespace {
const QString kDialogOk = QStringLiteral("Dialog_OK");
const QString kDialogYes = QStringLiteral("Dialog_Yes");
const QString kDialogNo = QStringLiteral("Dialog_No");
constexpr int OpenFadeMs = 160;

QString text(const QString& key)
{
    return BL::AppStringTableManager::Instance().GetString(key);
}
} // namespace

MessageBox::MessageBox(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
    MessageBoxButton::RegisterQmlTypes();
    setWidth(Util::GlobalSettings::percentWidth(80));
}

QString MessageBox::okLabel() const
{
    return text(kDialogOk);
}
QString MessageBox::yesLabel() const
{
    return text(kDialogYes);
}
QString MessageBox::noLabel() const
{
    return text(kDialogNo);
}

void MessageBox::Show(const QString& message, const QString& buttons)
{
    _Message = message;
    _Buttons = buttons;
    emit messageChanged();
    auto& popUps = Core::PopUpManager::Instance();
    popUps.AddPopUp(this, true);
    popUps.CenterPopUp(this);
    createSkin();
    invalidateSkinState();
}

void MessageBox::Close(const QString& eventType)
{
    if (_Closed) return; // one answer per box
    // Set before the event is raised, so a listener that presses a button again from its handler
    // returns at once and no second event follows. IsClosed() is therefore already true inside the
    // listener.
    _Closed = true;
    // An event type other than these three raises no signal, yet the box still closes.
    if (eventType == OK_CLICK)
        emit okClick();
    else if (eventType == YES_CLICK)
        emit yesClick();
    else if (eventType == NO_CLICK)
        emit noClick();
    invalidateSkinState();
    // Input goes beneath at once; the box stays drawn while its skin fades it out.
    Core::PopUpManager::Instance().RemovePopUp(this, closeFadeMs());
}

QString MessageBox::getCurrentSkinState() const
{
    QString state;
    if (isEnabled())
        state = _Closed ? QStringLiteral("closed") : QStringLiteral("normal");
    else
        state = _Closed ? QStringLiteral("disabledAndClosed") : QStringLiteral("disabled");
    // An enabled, open box with "YesNo" reports "YesNo"; once closing it reports "closed", and
    // while disabled "disabled". An empty button set leaves "normal".
    return state == u"normal" && !_Buttons.isEmpty() ? _Buttons : state;
}

void MessageBox::onCreationComplete()
{
    invalidateSkinState();
    _ContentScale = Util::GlobalSettings::GetCurrentScaleFactor();
    if (QQuickItem* content = skinPart(QStringLiteral("groupContent"))) {
        // Keeps the top left corner in place while scaling; the default origin is the centre,
        // which would shift the content.
        content->setTransformOrigin(QQuickItem::TopLeft);
        content->setScale(_ContentScale);
    }
    emit contentScaleChanged();
}

int MessageBox::closeFadeMs() const
{
    return Core::Motion::Reduced() ? 0 : Core::PopUpManager::CloseFadeMs;
}

int MessageBox::openFadeMs() const
{
    return Core::Motion::Reduced() ? 0 : OpenFadeMs;
}

void MessageBox::BackKeyPressed()
{
    // With a button set other than these two, the key is swallowed and the box stays open, as
    // there is no button to press for it.
    if (_Buttons == BUTTON_YESNO)
        onNo();
    else if (_Buttons == BUTTON_OK)
        onOk();
}

void MessageBox::DefaultKeyPressed()
{
    if (_Buttons == BUTTON_YESNO)
        onYes();
    else if (_Buttons == BUTTON_OK)
        onOk();
}

void MessageBox::keyPressEvent(QKeyEvent* event)
{
    // The box is modal: every key ends here.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        BackKeyPressed();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DefaultKeyPressed();
        break;
    default:
        break;
    }
}

} // namespace Tavlo::Viewer
