#include "Viewer/ViewContainer.h"

#include "BL/AppSettingManager.h"
#include "Core/Motion.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Core/SorviApplication.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/Debug.h"
#include "Viewer/ControlDescriptors.h"
#include "Viewer/Controls/Image/ImageControl.h"

#include <QKeyEvent>
#include <limits>

namespace Tavlo::Viewer {

namespace {
const QString GroupContainerPart = QStringLiteral("groupContainer");
const QString GroupBackgroundImagePart = QStringLiteral("groupBackgroundImage");
const char* const AllowLandscapeProperty = "AllowLandscape";
// A screen change: how long it slides, and how far the screen beneath gives way (of the width).
constexpr int TransitionMs = 250;
constexpr double TransitionGiveWay = 0.3;

QString idText(double id)
{
    return Util::NumberText::Format(id);
}

void trace(const QString& line)
{
    Util::Trace::Write(line);
}
} // namespace

ViewContainer::ViewContainer(QQuickItem* parent) : Core::SkinnableComponent(parent), _ContentViewBuilder(this)
{
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(false);
    RegisterViewerControls();
}

ViewContainer::~ViewContainer()
{
    // Views are children of the container and go with it; nothing to unload. The skin goes
    // first, while its bindings can still read this object.
    _InTransition = false;
    _ViewStack.clear();
    delete skin();
}

void ViewContainer::RegisterViewerControls()
{
    for (const ControlDescriptor& control : ControlDescriptors())
        _ContentViewBuilder.RegisterContentControl(control.element + ContentViewBuilder::CONTROL_SUFFIX,
                                                   control.create);
    _BackgroundImageFactory = [](const QString& reference) -> QQuickItem* {
        // Fetched whole (up to the image service's bound), not at its first box: it is scaled to
        // cover screens of every shape.
        auto* image = new ImageControl();
        image->SetImageData(Util::ServiceImageData::Deserialize(reference));
        image->SetSizeImage(false);
        image->SetFillsBox(true);
        return image;
    };
}

void ViewContainer::RegisterControl(const QString& shortClassName, ControlFactory factory)
{
    _ContentViewBuilder.RegisterContentControl(shortClassName, std::move(factory));
}

template <typename Action> bool ViewContainer::Guarded(const QString& what, Action action)
{
    // Controls run inside these calls; their faults must not cross the event loop.
    QString message;
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    trace(QStringLiteral("ViewContainer::") + what + QStringLiteral(" failed: ") + message);
    emit contentFailed(message);
    return false;
}

void ViewContainer::ShowContent(const Util::XmlElement& content)
{
    Guarded(QStringLiteral("ShowContent"), [&] {
        if (Util::Trace::Wanted())
            trace(QStringLiteral("ViewContainer::ShowContent - ") + content.ToString());
        ContentView* view = Adopt(_ContentViewBuilder.CreateContentView(content));
        _CurrentMainContentXML = content;
        _BuiltSize = size();
        ShowView(view);
    });
}

ContentView* ViewContainer::Adopt(ContentView* view)
{
    view->setParent(this);
    connect(view, &ContentView::contentFailed, this, &ViewContainer::contentFailed);
    return view;
}

void ViewContainer::SetContentXMLSource(const Util::XmlElement& content)
{
    if (content.IsNull()) return;
    if (_IsCreationComplete)
        ShowContent(content);
    else
        _CurrentMainContentXML = content;
}

void ViewContainer::ShowView(ContentView* view, bool mayCache)
{
    EndTransition(); // a screen change still running ends first, where it was going
    // An unreadable id (NaN) is never cached: it would compare equal to every key.
    const double id = view->ContentId();
    if (mayCache && !Util::GlobalSettings::ViewerRunsInPreviewMode && view->AllowCaching() && !qIsNaN(id) &&
        !_ViewStack.count(id)) {
        trace(QStringLiteral("caching content view: ") + idText(id));
        _ViewStack[id] = view;
    }

    // A cached screen stays in the group, hidden: its scene graph nodes and painted pictures are
    // kept, so showing it again is one frame of painting instead of building the nodes anew.
    QQuickItem* group = GroupContainer();
    ContentView* previous = _CurrentContentView;
    // The screen that is left stays drawn while the new one slides over it (or it slides off the
    // screen it leads back to).
    const bool slide = _TransitionsEnabled && !Core::Motion::Reduced() && !_Rebuilding && previous &&
                       previous != view && window() && previous->parentItem() == group &&
                       previous->isVisible();
    const auto shown = group->childItems();
    for (QQuickItem* item : shown) {
        auto* other = qobject_cast<ContentView*>(item);
        if (!other || other == view || (slide && other == previous)) continue;
        LeaveGroup(other);
    }
    if (previous) previous->UnloadContentView();
    _CurrentContentView = view;

    if (Core::SorviApplication::HasInstance()) {
        QObject* app = Core::SorviApplication::instance();
        if (app->metaObject()->indexOfProperty(AllowLandscapeProperty) >= 0)
            app->setProperty(AllowLandscapeProperty, view->AllowAutoOrientation());
    }

    if (view->parentItem() != group) {
        // Sized first: the controls' skins are made as the screen enters the window, and so are
        // laid out once at the screen's width instead of at none and then again.
        view->setSize(group->size());
        view->setParentItem(group);
    }
    view->setVisible(true);
    SetBackgroundImage(view->AllowBackgroundImage());
    if (window()) forceActiveFocus();
    if (slide) {
        // The new screen's first frame is drawn at once, already moving.
        StartTransition(previous, view);
    } else {
        view->setX(0);
        if (previous != view) Release(previous);
    }
    DropOverBudget();
    emit currentViewChanged();
}

void ViewContainer::DropOverBudget()
{
    _CacheBudget.Shown(_CurrentContentView);
    // The back key walks up the parent ids from the screen on display: those screens stay.
    QList<const ContentView*> backPath;
    if (_Leaving) backPath.append(_Leaving); // still drawn while it slides away
    for (const ContentView* at = _CurrentContentView; at && !backPath.contains(at);) {
        backPath.append(at);
        at = at->ParentContentId() > 0 ? CachedView(at->ParentContentId()) : nullptr;
    }
    QList<ContentView*> cached;
    for (const auto& [id, view] : _ViewStack)
        if (view) cached.append(view);
    const auto drop =
        _CacheBudget.OverBudget(cached, [&](const ContentView* view) { return backPath.contains(view); });
    for (ContentView* view : drop) {
        trace(QStringLiteral("dropping content view: ") + idText(view->ContentId()));
        std::erase_if(_ViewStack, [view](const auto& entry) { return entry.second == view; });
        Release(view);
    }
}

void ViewContainer::LeaveGroup(ContentView* view)
{
    if (IsCached(view))
        view->setVisible(false);
    else
        view->setParentItem(nullptr);
}

void ViewContainer::StartTransition(ContentView* leaving, ContentView* coming)
{
    // Back to the screen above: the one left slides off to the right and uncovers it. Forward: the
    // new screen comes in from the right over the one left, which gives way a little.
    const bool back = leaving->ParentContentId() == coming->ContentId();
    const double width = GroupContainer()->width();
    _Leaving = leaving;
    _Coming = coming;
    _InTransition = true;
    leaving->setZ(back ? 1 : 0);
    coming->setZ(back ? 0 : 1);
    // Screens are see-through over the container's background; the one on top carries a picture of
    // it, so it covers the one beneath as it moves.
    if (QQuickItem* backdrop = Backdrop()) {
        backdrop->setParentItem(back ? leaving : coming);
        backdrop->setPosition({0, 0});
        backdrop->setVisible(true);
    }
    const auto easing = QEasingCurve::OutCubic;
    _LeavingAnimation =
        Core::Motion::Animate(leaving, Core::Motion::Property::X, 0,
                              back ? width : -width * TransitionGiveWay, TransitionMs, easing);
    _ComingAnimation =
        Core::Motion::Animate(coming, Core::Motion::Property::X, back ? -width * TransitionGiveWay : width, 0,
                              TransitionMs, easing, [this] { EndTransition(); });
}

QQuickItem* ViewContainer::Backdrop()
{
    QQuickItem* background = skinPart(QStringLiteral("groupBackground"));
    if (!background) return nullptr;
    if (!_Backdrop) {
        // Its picture is drawn once and again only when the background has changed since.
        _Backdrop = Core::Motion::Snapshot(background, GroupContainer());
        if (!_Backdrop) return nullptr;
        _Backdrop->setZ(-1);
        _BackdropStale = false;
        connect(&BL::AppSettingManager::Instance(), &BL::AppSettingManager::viewBGColorChanged, _Backdrop,
                [this] { _BackdropStale = true; });
    } else if (_BackdropStale || _Backdrop->size() != background->size()) {
        _Backdrop->setSize(background->size());
        QMetaObject::invokeMethod(_Backdrop, "scheduleUpdate");
        _BackdropStale = false;
    }
    return _Backdrop;
}

void ViewContainer::EndTransition()
{
    if (!std::exchange(_InTransition, false)) return;
    Core::Motion::Finish(std::exchange(_LeavingAnimation, nullptr));
    Core::Motion::Finish(std::exchange(_ComingAnimation, nullptr));
    if (_Backdrop) {
        // Kept for the next change, with its picture, beside the screens.
        _Backdrop->setVisible(false);
        _Backdrop->setParentItem(GroupContainer());
    }
    if (ContentView* coming = std::exchange(_Coming, nullptr)) {
        coming->setX(0);
        coming->setZ(0);
    }
    if (ContentView* leaving = std::exchange(_Leaving, nullptr)) {
        leaving->setX(0);
        leaving->setZ(0);
        if (leaving != _CurrentContentView) {
            LeaveGroup(leaving);
            Release(leaving);
        }
    }
    emit transitionFinished();
}

void ViewContainer::ContentSelected(double contentId, const QStringList& paramKeys)
{
    Guarded(QStringLiteral("ContentSelected"), [&] {
        trace(QStringLiteral("Content selected: ") + idText(contentId));
        const auto it = qIsNaN(contentId) ? _ViewStack.end() : _ViewStack.find(contentId);
        ContentView* cached = it == _ViewStack.end() ? nullptr : it->second.data();
        if (cached && BL::AppSettingManager::Instance().isValidCacheTime(cached->ContentViewInitTime())) {
            trace(QStringLiteral("Using view from cache: ") + idText(contentId));
            _CurrentMainContentXML = cached->ContentXML();
            _BuiltSize = size(); // it is laid out again at today's size
            cached->ResumeContentView();
            ShowView(cached);
            return;
        }
        // A stale screen is dropped here and only here.
        if (it != _ViewStack.end()) {
            _ViewStack.erase(it);
            Release(cached);
        }
        emit contentSelected(contentId, paramKeys);
    });
}

void ViewContainer::SubContentSelected(const Util::XmlElement& subContent)
{
    Guarded(QStringLiteral("SubContentSelected"), [&] {
        if (Util::Trace::Wanted()) trace(QStringLiteral("SubContent selected:") + subContent.ToString());
        // Always a new screen, never cached: a sub-screen (a sign-in, a web page) starts afresh on
        // every tap, and as it shares its main content's id, caching it would make back from it
        // lead to itself.
        ShowView(Adopt(_ContentViewBuilder.CreateSubContentView(_CurrentMainContentXML, subContent)), false);
    });
}

void ViewContainer::DataSubmitted(const Util::XmlElement& data, std::function<void(bool)> callback)
{
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) return;
    const double contentId =
        _CurrentContentView ? _CurrentContentView->ContentId() : std::numeric_limits<double>::quiet_NaN();
    Guarded(QStringLiteral("DataSubmitted"), [&] { emit dataSubmitted(contentId, data, callback); });
}

bool ViewContainer::BackKeyPressed()
{
    // A modal box takes the key: it is used up and nothing moves beneath the box.
    if (Core::PopUpManager::Instance().HasModal()) return true;
    // A page inside the screen steps back in its own history first.
    bool used = false;
    if (_CurrentContentView)
        Guarded(QStringLiteral("BackKeyPressed"), [&] { used = _CurrentContentView->BackKeyPressed(); });
    if (used) return true;
    if (!_CurrentContentView || !(_CurrentContentView->ParentContentId() > 0)) return false;
    ContentSelected(_CurrentContentView->ParentContentId());
    return true;
}

void ViewContainer::OrientationChange()
{
    if (!_CurrentContentView) return;
    if (_CurrentContentView->AllowAutoOrientation())
        Guarded(QStringLiteral("OrientationChange"), [&] { _CurrentContentView->OrientationChange(); });
    else if (!_CurrentMainContentXML.IsNull() && IsTurnSinceBuilt()) {
        // The same screen at the new size: it takes the old one's place without sliding.
        const bool rebuilding = std::exchange(_Rebuilding, true);
        ShowContent(_CurrentMainContentXML);
        _Rebuilding = rebuilding;
    }
    // Otherwise the screen follows the new size through its layout, state and scroll kept.
}

bool ViewContainer::IsTurnSinceBuilt() const
{
    // A turn swaps the sides: the width changes and wider-than-tall flips. The on-screen keyboard
    // changes only the height, even where that leaves the screen wider than tall.
    const bool widerThanTall = width() > height();
    const bool builtWiderThanTall = _BuiltSize.width() > _BuiltSize.height();
    return !qFuzzyCompare(width(), _BuiltSize.width()) && widerThanTall != builtWiderThanTall;
}

void ViewContainer::SetBackgroundImage(bool visible)
{
    const QString reference = BL::AppSettingManager::Instance().viewBGImage();
    if (reference.isEmpty()) return;
    if (!_BackgroundImage) {
        if (!_BackgroundImageFactory) return;
        // Made once; a later change of the setting does not replace it.
        _BackgroundImage = _BackgroundImageFactory(reference);
        if (!_BackgroundImage) return;
        _BackgroundImage->setParent(this);
        _BackgroundImage->setParentItem(GroupBackgroundImage());
        // Queued: the picture's natural size follows the size given here, within one binding pass.
        connect(_BackgroundImage, &QQuickItem::implicitHeightChanged, this,
                &ViewContainer::PlaceBackgroundImage, Qt::QueuedConnection);
        connect(_BackgroundImage, &QQuickItem::implicitWidthChanged, this,
                &ViewContainer::PlaceBackgroundImage, Qt::QueuedConnection);
        PlaceBackgroundImage();
    }
    if (_BackgroundImage->isVisible() != visible) _BackdropStale = true;
    _BackgroundImage->setVisible(visible);
}

void ViewContainer::PlaceBackgroundImage()
{
    // The picture covers the whole container at every size, scaled without distortion: full width
    // with its bottom edge on the container's bottom, and taller than that where the screen is,
    // centred across (the sides cut off by the group).
    if (!_BackgroundImage) return;
    _BackdropStale = true;
    QQuickItem* group = GroupBackgroundImage();
    const double naturalWidth = _BackgroundImage->implicitWidth();
    const double naturalHeight = _BackgroundImage->implicitHeight();
    if (naturalWidth <= 0 || naturalHeight <= 0) {
        _BackgroundImage->setSize({group->width(), naturalHeight});
        _BackgroundImage->setPosition({0, group->height() - naturalHeight});
        return;
    }
    const double aspect = naturalWidth / naturalHeight;
    QSizeF size(group->width(), group->width() / aspect);
    if (size.height() < group->height()) size = {group->height() * aspect, group->height()};
    _BackgroundImage->setSize(size);
    _BackgroundImage->setPosition({(group->width() - size.width()) / 2, group->height() - size.height()});
}

void ViewContainer::ClearViewStack()
{
    auto entries = std::move(_ViewStack);
    _ViewStack.clear();
    for (auto& [id, view] : entries)
        Release(view);
}

ContentView* ViewContainer::CachedView(double contentId) const
{
    const auto it = qIsNaN(contentId) ? _ViewStack.end() : _ViewStack.find(contentId);
    return it == _ViewStack.end() ? nullptr : it->second.data();
}

bool ViewContainer::IsCached(const ContentView* view) const
{
    for (const auto& [id, cached] : _ViewStack)
        if (cached == view) return true;
    return false;
}

void ViewContainer::Release(ContentView* view)
{
    // A screen that is neither shown nor cached goes; later, since a control of it may be running.
    if (!view || view == _CurrentContentView || IsCached(view)) return;
    view->setParentItem(nullptr);
    view->deleteLater();
}

QQuickItem* ViewContainer::GroupContainer() const
{
    return _GroupContainer ? _GroupContainer.data() : const_cast<ViewContainer*>(this);
}

QQuickItem* ViewContainer::GroupBackgroundImage() const
{
    return _GroupBackgroundImage ? _GroupBackgroundImage.data() : const_cast<ViewContainer*>(this);
}

QString ViewContainer::getCurrentSkinState() const
{
    return _IsCreationComplete ? QStringLiteral("normal") : QStringLiteral("disabled");
}

QStringList ViewContainer::requiredSkinParts() const
{
    return {GroupContainerPart, GroupBackgroundImagePart};
}

void ViewContainer::partAdded(const QString& name, QQuickItem* part)
{
    if (name == GroupContainerPart) {
        _GroupContainer = part;
        if (_CurrentContentView) _CurrentContentView->setParentItem(part);
    } else if (name == GroupBackgroundImagePart) {
        _GroupBackgroundImage = part;
        connect(part, &QQuickItem::heightChanged, this, &ViewContainer::PlaceBackgroundImage);
        connect(part, &QQuickItem::widthChanged, this, &ViewContainer::PlaceBackgroundImage);
        if (_BackgroundImage) {
            _BackgroundImage->setParentItem(part);
            PlaceBackgroundImage();
        }
    }
}

void ViewContainer::onCreationComplete()
{
    _IsCreationComplete = true;
    invalidateSkinState();
    if (Util::GlobalSettings::DebugEnabled) ShowDeviceDebugMessage();
    // Also a content shown before creation complete is built once more here.
    if (!_CurrentMainContentXML.IsNull()) ShowContent(_CurrentMainContentXML);
}

void ViewContainer::ShowDeviceDebugMessage()
{
    const auto& device = Core::Platform::Services::Instance().DeviceInfo();
    Debug::ShowDebugMessageBox(QStringLiteral("OS: ") + Util::GlobalSettings::DeviceOS() + u'\n' +
                               QStringLiteral("DPI") + Util::NumberText::Format(device.Dpi()));
}

void ViewContainer::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) && BackKeyPressed()) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace Tavlo::Viewer
