/*
 * Takes input from the moment it opens but stays transparent until a single-shot timer fires, then
 * fades in together with its scrim. _Shown tells Close whether there is something to fade out, and
 * _Closed keeps a timeout, key or tap from acting once the box is closing.
 */
#include "LoadingBox.h"

#include "Core/InputSink.h"
#include "Core/Motion.h"
#include "Core/PopUpManager.h"

#include "Util/GlobalSettings.h"
#include <QKeyEvent>

namespace Tavlo::Viewer {

LoadingBox::LoadingBox(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
    _ShowTimer.setSingleShot(true);
    _ShowTimer.setInterval(ShowDelayMs);
    connect(&_ShowTimer, &QTimer::timeout, this, &LoadingBox::Show);
}

void LoadingBox::Open()
{
    auto& popUps = Core::PopUpManager::Instance();
    popUps.AddPopUp(this, true);
    popUps.CenterPopUp(this);
    createSkin();
    // Transparent rather than hidden, because a Qt Quick item with visible set to false receives
    // no input.
    setOpacity(0);
    if (QQuickItem* scrim = popUps.Scrim(this)) scrim->setOpacity(0);
    _ShowTimer.start();
}

void LoadingBox::Show()
{
    if (_Closed || _Shown) return;
    _Shown = true;
    Core::Motion::Animate(this, Core::Motion::Property::Opacity, 0, 1, FadeInMs, QEasingCurve::OutQuad);
    if (QQuickItem* scrim = Core::PopUpManager::Instance().Scrim(this))
        Core::Motion::Animate(scrim, Core::Motion::Property::Opacity, 0, 1, FadeInMs, QEasingCurve::OutQuad);
}

void LoadingBox::SetBackArea(std::function<QRectF()> area)
{
    Core::InputSink* scrim = Core::PopUpManager::Instance().Scrim(this);
    // Without a scrim the area is dropped, not kept for later, so this call belongs after Open.
    if (!scrim) return;
    scrim->SetTapHandler([this, area = std::move(area)](QPointF at) {
        if (!_Closed && area && area().contains(at)) emit backKeyPressed();
    });
}

void LoadingBox::Close()
{
    if (_Closed) return;
    _Closed = true;
    // An answer after 100 ms stops the 300 ms timer, so the box is never drawn and is removed
    // below with a fade of 0.
    _ShowTimer.stop();
    invalidateSkinState();
    // Input goes beneath at once; a box that was shown stays drawn while its skin fades it out.
    Core::PopUpManager::Instance().RemovePopUp(this, _Shown ? closeFadeMs() : 0);
}

void LoadingBox::keyPressEvent(QKeyEvent* event)
{
    // The box is modal: every key ends here.
    event->accept();
    if (!_Closed && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)) emit backKeyPressed();
}

bool LoadingBox::IsOpen() const
{
    return Core::PopUpManager::Instance().IsOpen(const_cast<LoadingBox*>(this));
}

QString LoadingBox::getCurrentSkinState() const
{
    if (isEnabled()) return _Closed ? QStringLiteral("closed") : QStringLiteral("normal");
    return _Closed ? QStringLiteral("disabledAndClosed") : QStringLiteral("disabled");
}

void LoadingBox::onCreationComplete()
{
    _ContentScale = Util::GlobalSettings::GetCurrentScaleFactor();
    if (QQuickItem* content = skinPart(QStringLiteral("groupContent"))) {
        // Scaling from the default centre would move the content's corner: at scale 1.5, content
        // 200 wide would start at -50 instead of 0.
        content->setTransformOrigin(QQuickItem::TopLeft);
        content->setScale(_ContentScale);
    }
    emit contentScaleChanged();
}

int LoadingBox::closeFadeMs() const
{
    // With reduced motion the layer gets a fade time of 0 even for a box that was shown.
    return Core::Motion::Reduced() ? 0 : Core::PopUpManager::CloseFadeMs;
}

} // namespace Tavlo::Viewer
