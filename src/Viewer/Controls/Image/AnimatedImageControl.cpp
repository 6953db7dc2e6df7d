/*
 * Runs a slideshow by stacking pictures in a skin group: the next one goes to the bottom, and the
 * one above it fades out to uncover it. References come from the string property or the content
 * element and become transparent ImageControls. Initialize starts the show only when references,
 * creation and the group part are all there. Each tick then calls AddNextImage, and ShowImage
 * follows at once for a loaded picture or on its loadImageComplete. UnloadControl deletes the
 * timer, so a null _Timer marks the end of the show.
 */
#include "AnimatedImageControl.h"

#include "ImageControl.h"
#include "Util/NumberText.h"
#include "Util/ServiceImageData.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>
#include <limits>

namespace Tavlo::Viewer {

namespace {
const QString GroupPart = QStringLiteral("grpImage");
}

AnimatedImageControl::AnimatedImageControl(QQuickItem* parent) : ContentControl(parent)
{
    _Timer = new QTimer(this);
    _Timer->setInterval(DefaultInterval);
    connect(_Timer, &QTimer::timeout, this, &AnimatedImageControl::onTick);
}

void AnimatedImageControl::SetImagesString(const QString& images)
{
    // The pictures are rebuilt even for an equal string; only the signal depends on a difference.
    const bool changed = _ImagesString != images;
    _ImagesString = images;
    ClearImages();
    // Empty pieces are kept: "a;b;" makes three pictures, the last from an empty reference.
    const QStringList parts = images.split(u';');
    for (const QString& part : parts)
        AppendImage(part);
    _IsInitialized = true;
    Initialize();
    if (changed) emit imagesStringChanged();
}

void AnimatedImageControl::SetAnimationInterval(double ms)
{
    if (!std::isfinite(ms) || ms <= 0) return;
    _TimerInterval = ms;
    // The cap keeps the conversion to int defined: 3000000000 ms sets the timer to 2147483647,
    // while _TimerInterval keeps the full value.
    if (_Timer) _Timer->setInterval(int(std::min(ms, double(std::numeric_limits<int>::max()))));
    emit animationIntervalChanged();
}

void AnimatedImageControl::InitializeControl()
{
    const Util::XmlElement& element = ContentElement();
    std::vector<Util::XmlElement> images;
    for (const Util::XmlElement& child : element.Children())
        if (child.Name() == u"Image") images.push_back(child);
    // Content without "Image" children leaves the pictures and the interval untouched, so those
    // set through the properties survive.
    if (!images.empty()) {
        if (element.HasAttribute("animationInterval"))
            SetAnimationInterval(Util::NumberText::Parse(element.AttributeUtf8("animationInterval")));
        ClearImages();
        for (const Util::XmlElement& image : images)
            if (image.HasAttribute("id")) AppendImage(image.Attribute("id"));
    }
    _IsInitialized = true;
    Initialize();
}

void AnimatedImageControl::AppendImage(const QString& reference)
{
    auto* image = new ImageControl();
    // This is ownership only; the picture gets no visual parent until its turn in AddNextImage.
    image->setParent(this);
    // A piece that does not parse gives a picture that never loads.
    image->SetImageData(Util::ServiceImageData::Deserialize(reference));
    image->setOpacity(0);
    connect(image, &ImageControl::loadImageComplete, this, &AnimatedImageControl::ShowImage);
    // A height that changes later, for instance after loading, needs the picture centred again.
    connect(image, &QQuickItem::heightChanged, this, &AnimatedImageControl::LayoutImages);
    _ImageControls.append(image);
}

void AnimatedImageControl::ClearImages()
{
    for (ImageControl* image : std::as_const(_ImageControls))
        image->deleteLater();
    _ImageControls.clear();
    // AddNextImage counts up before it reads, so -1 makes picture 0 the next one.
    _Index = -1;
}

QStringList AnimatedImageControl::requiredSkinParts() const
{
    return {GroupPart};
}

void AnimatedImageControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name != GroupPart) return;
    _GrpImage = part;
    connect(part, &QQuickItem::widthChanged, this, &AnimatedImageControl::LayoutImages);
    connect(part, &QQuickItem::heightChanged, this, &AnimatedImageControl::LayoutImages);
}

void AnimatedImageControl::onCreationComplete()
{
    ContentControl::onCreationComplete();
    _IsCreationComplete = true;
    Initialize();
}

void AnimatedImageControl::Initialize()
{
    // The callers arrive in no fixed order; whichever comes last finds all three conditions met
    // and starts the show.
    if (!_IsCreationComplete || !_IsInitialized || !_GrpImage) return;
    AddNextImage();
    StartTimer();
}

void AnimatedImageControl::StartTimer()
{
    // A single picture has nothing to change to, so the timer stays off.
    if (_Timer && _ImageControls.size() > 1 && IsShown()) _Timer->start();
}

void AnimatedImageControl::itemChange(ItemChange change, const ItemChangeData& value)
{
    ContentControl::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) FollowShown();
}

void AnimatedImageControl::FollowShown()
{
    // A hidden slideshow (a cached screen's title bar) would otherwise keep changing pictures and
    // asking for frames nobody sees.
    if (IsShown()) {
        // A timer already running is left alone, so a further visibility change does not begin its
        // interval again.
        if (_Timer && !_Timer->isActive() && _IsCreationComplete && _IsInitialized) StartTimer();
        return;
    }
    if (_Timer) _Timer->stop();
    // Jumping to the end writes the final opacity of 0; a plain stop would leave the picture half
    // faded.
    if (_Fade && _Fade->state() == QAbstractAnimation::Running) _Fade->setCurrentTime(_Fade->totalDuration());
}

void AnimatedImageControl::ResumeControl()
{
    // After UnloadControl there is no timer and StartTimer does nothing, so this only continues a
    // control that was not unloaded.
    if (_IsCreationComplete && _IsInitialized) StartTimer();
}

void AnimatedImageControl::UnloadControl()
{
    if (_Timer) {
        _Timer->stop();
        delete _Timer;
        _Timer = nullptr;
    }
    if (_Fade) {
        _Fade->stop();
        delete _Fade;
        _Fade = nullptr;
    }
}

void AnimatedImageControl::onTick()
{
    // The timer repeats by itself; stopping and starting it counts the interval from the end of
    // this change.
    if (_Timer) _Timer->stop();
    AddNextImage();
    StartTimer();
}

void AnimatedImageControl::LayoutImages()
{
    if (!_GrpImage) return;
    // Every picture takes the group's full width and lies at the same place, centred
    // vertically; the group cuts off what is taller.
    const auto children = _GrpImage->childItems();
    for (QQuickItem* child : children) {
        child->setWidth(_GrpImage->width());
        // In a group 100 high, a picture 160 high lies at -30 and loses 30 at both ends; one 60
        // high lies at 20. The width is set first because the height may depend on it.
        child->setPosition({0, (_GrpImage->height() - child->height()) / 2});
    }
}

void AnimatedImageControl::AddNextImage()
{
    if (_ImageControls.isEmpty() || !_GrpImage) return;
    ++_Index;
    if (_Index >= _ImageControls.size()) _Index = 0;
    ImageControl* image = _ImageControls.at(_Index);

    // Underneath every other child: the picture on top fades out to uncover it.
    const auto children = _GrpImage->childItems();
    if (image->parentItem() != _GrpImage) image->setParentItem(_GrpImage);
    if (!children.isEmpty() && children.first() != image) image->stackBefore(children.first());
    LayoutImages();

    // The first picture has nothing above it to fade, so it is made opaque right away.
    if (_GrpImage->childItems().size() == 1) image->setOpacity(1);
    // A picture kept from an earlier round has no new load to report, so the change is started
    // here.
    if (image->isImageLoaded()) ShowImage();
}

void AnimatedImageControl::ShowImage()
{
    if (!_GrpImage) return;
    auto children = _GrpImage->childItems();
    // Pictures pile up when loading takes longer than the interval. From [C, B, A], lowest first,
    // A is taken out but still owned for its next turn; then C turns opaque and B fades out above
    // it.
    while (children.size() > 2) {
        children.at(2)->setParentItem(nullptr);
        children = _GrpImage->childItems();
    }
    if (children.size() > 1) {
        children.at(0)->setOpacity(1);
        FadeOut(children.at(1));
    }
}

void AnimatedImageControl::FadeOut(QQuickItem* item)
{
    // Only one fade exists at a time; an unfinished one is dropped where it stands.
    if (_Fade) {
        _Fade->stop();
        delete _Fade;
        _Fade = nullptr;
    }
    if (!_Timer) return; // unloaded: nothing moves any more
    if (!IsShown()) {
        item->setOpacity(0); // nobody sees it: the change is over at once
        return;
    }
    _Fade = new QPropertyAnimation(item, "opacity", this);
    _Fade->setStartValue(1.0);
    _Fade->setEndValue(0.0);
    _Fade->setDuration(FadeDuration);
    _Fade->setLoopCount(1);
    _Fade->start();
}

} // namespace Tavlo::Viewer
