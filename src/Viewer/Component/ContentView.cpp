#include "ContentView.h"

#include <algorithm>

#include "BL/AppSettingManager.h"
#include "Core/SkinnableComponent.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/VerticalGroup.h"
#include "Viewer/ViewerLibrary.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleRectNode>
#include <QTimer>

namespace Tavlo::Viewer {

namespace {
// A Flickable needs the QML engine; its component is shared and loaded with the screen skins.
QQuickItem* createFlickable(QQuickItem* parent)
{
    static const QUrl url(QString::fromLatin1(SkinPrefix) + QStringLiteral("ContentScroller.qml"));
    QQmlComponent* component = Core::SkinnableComponent::SharedComponent(url);
    if (!component) return nullptr;
    QObject* object = component->create();
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        Util::Trace::Write(QStringLiteral("ContentView: no scroller: ") + component->errorString());
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setProperty("edgeEffect", Util::GlobalSettings::DeviceIsIOS() ? QStringLiteral("spring")
                                                                        : QStringLiteral("glow"));
    item->setProperty("glowColor", BL::AppSettingManager::Instance().titleBGQColor());
    item->setParent(parent);
    item->setParentItem(parent);
    return item;
}

QQuickItem* scrollerContent(QQuickItem* scroller)
{
    auto* content = scroller->property("contentItem").value<QQuickItem*>();
    return content ? content : scroller;
}
} // namespace

ContentView::ContentView(const Util::XmlElement& contentXML, QQuickItem* parent)
    : QQuickItem(parent), _ContentXML(contentXML),
      _ContentViewInitTime(double(BL::AppSettingManager::CurrentTimeMs()))
{
    // contentGroup is the view itself: title bar on top, the scroller filling the rest.
    CreateScroller();
    setFlag(ItemHasContents, true); // the repaint area, see updatePaintNode
}

ContentView::~ContentView() = default;

void ContentView::CreateScroller()
{
    _ContentScroller = createFlickable(this);
    if (!_ContentScroller) {
        // Without an engine (unit tests) a clipping item stands in; nothing scrolls.
        _ContentScroller = new QQuickItem(this);
        _ContentScroller->setClip(true);
    }
    _ContentScroller->setObjectName(QStringLiteral("contentScroller"));
    _ContentContainer = new VerticalGroup(scrollerContent(_ContentScroller));
    _ContentContainer->setParent(this);
    _ContentContainer->setObjectName(QStringLiteral("contentContainer"));
    _ContentContainer->SetFillsHeight([](QQuickItem* child) {
        auto* control = qobject_cast<ContentControl*>(child);
        return control && control->FillsScrollArea();
    });
    connect(_ContentContainer, &QQuickItem::heightChanged, this, [this] {
        if (_ContentScroller->metaObject()->indexOfProperty("contentHeight") >= 0)
            _ContentScroller->setProperty("contentHeight", _ContentContainer->height());
    });
    SetVerticalScrollEnabled(true);
}

void ContentView::SetTitlebarControl(QQuickItem* titleBar)
{
    _TitleBar = titleBar;
    if (!titleBar) return;
    titleBar->setParent(this);
    titleBar->setParentItem(this);
    titleBar->stackBefore(_ContentScroller);
    if (titleBar->metaObject()->indexOfSignal("backButtonClick()") >= 0)
        connect(titleBar, SIGNAL(backButtonClick()), this, SLOT(OnBackButtonClick()));
    LayoutParts();
}

void ContentView::AddContentControl(ContentControl* control)
{
    control->setParent(this);
    _Controls.append(control);
    // A control's skin is made as it enters the window, so a long screen would make every skin
    // before its first frame: the column waits for the window instead.
    if (window() && _Unplaced.isEmpty())
        control->setParentItem(_ContentContainer);
    else
        _Unplaced.append(control);
    if (control->EnableConfigurationEvent())
        connect(control, &ContentControl::controlConfigurationChangedEvent, this,
                &ContentView::OnConfigurationChanged);
    if (control->EnableCustomBackButtonHandling())
        connect(this, &ContentView::backButtonCustomEvent, control,
                [control] { control->CustomBackButtonHandler(); });
    MergeControlFlags(control);
    // One layout for all the controls of a screen, not one per control added: before the next
    // frame, or when the builder is done.
    _ContentContainer->polish();
}

QList<ContentControl*> ContentView::ContentControls() const
{
    QList<ContentControl*> controls;
    for (const auto& control : _Controls)
        if (control) controls.append(control);
    return controls;
}

void ContentView::MergeControlFlags(ContentControl* control)
{
    SetVerticalScrollEnabled(control->AllowVerticalScroll());
    // Everything else only ever moves away from its initial value.
    if (!control->AllowViewChaching()) _AllowCaching = false;
    if (control->EnableCustomBackButtonHandling()) _EnableCustomBackButtonHandler = true;
    if (!control->AllowBackgroundImage()) _AllowBackgroundImage = false;
    if (control->AllowAutoOrientation()) _AllowAutoOrientation = true;
    if (control->UsesFullWidth() && !_FullWidth) {
        _FullWidth = true;
        if (width() > ReadableWidth) LayoutParts();
    }
}

void ContentView::OnConfigurationChanged(const ControlConfigurationChangedEvent& event)
{
    if (event.Control()) MergeControlFlags(event.Control());
}

void ContentView::SetVerticalScrollEnabled(bool on)
{
    _VerticalScrollEnabled = on;
    if (_ContentScroller->metaObject()->indexOfProperty("interactive") >= 0) {
        _ContentScroller->setProperty("interactive", on);
        if (!on) _ContentScroller->setProperty("contentY", 0);
    }
}

template <typename Hook> void ContentView::ForEachControl(Hook hook)
{
    // A copy: a hook may open another screen, which changes nothing here but keeps us safe.
    const auto controls = _Controls;
    for (const auto& control : controls)
        if (control) hook(control.data());
}

void ContentView::OrientationChange()
{
    ForEachControl([](ContentControl* c) { c->OrientationChange(); });
}

void ContentView::ResumeContentView()
{
    ForEachControl([](ContentControl* c) { c->ResumeControl(); });
}

void ContentView::UnloadContentView()
{
    ForEachControl([](ContentControl* c) { c->UnloadControl(); });
}

void ContentView::DisposeContentView()
{
    ForEachControl([](ContentControl* c) { c->DisposeControl(); });
}

void ContentView::OnBackButtonClick()
{
    // Called from a tap: nothing may escape into the event loop.
    try {
        if (_EnableCustomBackButtonHandler)
            emit backButtonCustomEvent();
        else if (_ContentEventHandler)
            _ContentEventHandler->ContentSelected(_ParentContentId);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        Util::Trace::Write(QStringLiteral("ContentView: back button failed: ") + message);
        emit contentFailed(message);
    }
}

bool ContentView::BackKeyPressed()
{
    const auto controls = ContentControls();
    return std::any_of(controls.begin(), controls.end(),
                       [](ContentControl* c) { return c->BackKeyPressed(); });
}

void ContentView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        LayoutParts();
        update();
    }
}

QSGNode* ContentView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // The software renderer repaints only what changed, clipped to the union of the rectangles of
    // every node that came or went. When a whole screen is shown or hidden that union is a patchwork
    // of dozens of pieces, and a clip of that shape drives the raster engine off its fast paths
    // (a picture blit costs several times as much). A transparent node over the whole view makes the
    // screen's arrival or departure one rectangle. It paints nothing; other renderers redraw whole
    // frames and get no node.
    const bool partialRepaints =
        window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!partialRepaints) {
        delete old;
        return nullptr;
    }
    auto* area = static_cast<QSGSimpleRectNode*>(old);
    if (!area) area = new QSGSimpleRectNode(boundingRect(), Qt::transparent);
    area->setRect(boundingRect());
    return area;
}

void ContentView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) FollowParentSize();
    if (change == ItemSceneChange && value.window && !_Unplaced.isEmpty()) PlaceControls(false);
}

void ContentView::PositionNow(QQuickItem* item)
{
    // Columns, rows and layouts find their size only when the window polishes them, before the
    // frame; the height of a control that stacks its parts is needed before that. Innermost first.
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        PositionNow(child);
    if (item->inherits("QQuickBasePositioner") || item->inherits("QQuickLayout")) item->ensurePolished();
}

void ContentView::PlaceControls(bool all)
{
    // Enough for the first viewport and half of the next: a small scroll right after the first
    // frame finds its controls, too.
    const double enough = _ContentScroller->height() * 1.5;
    double placed = _ContentContainer->height();
    while (!_Unplaced.isEmpty() && (all || placed < enough)) {
        const QPointer<ContentControl> control = _Unplaced.takeFirst();
        if (!control) continue;
        // At the column's width first: its skin is made as it enters the column, and lays its
        // texts out once, at that width, which gives its height.
        control->setWidth(_ContentContainer->width());
        control->setParentItem(_ContentContainer);
        if (!all) PositionNow(control);
        if (control->isVisible()) placed += control->FillsScrollArea() ? enough : control->implicitHeight();
    }
    _ContentContainer->Relayout();
    if (_Unplaced.isEmpty() || !window()) return;
    // The rest right after the first frame; a window that draws nothing gets them soon all the same.
    connect(
        window(), &QQuickWindow::frameSwapped, this, [this] { PlaceControls(true); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(100, this, [this] { PlaceControls(true); });
}

void ContentView::FollowParentSize()
{
    disconnect(_ParentWidth);
    disconnect(_ParentHeight);
    QQuickItem* parent = parentItem();
    if (!parent) return;
    auto fill = [this] {
        if (QQuickItem* p = parentItem()) setSize(p->size());
    };
    _ParentWidth = connect(parent, &QQuickItem::widthChanged, this, fill);
    _ParentHeight = connect(parent, &QQuickItem::heightChanged, this, fill);
    fill();
}

void ContentView::LayoutParts()
{
    double top = 0;
    if (_TitleBar) {
        top = BL::AppSettingManager::TitleBarControlHeight;
        _TitleBar->setPosition({0, 0});
        _TitleBar->setSize({width(), top});
    }
    const double scrollHeight = qMax(0.0, height() - top);
    _ContentScroller->setPosition({0, top});
    _ContentScroller->setSize({width(), scrollHeight});
    if (_ContentScroller->metaObject()->indexOfProperty("contentWidth") >= 0)
        _ContentScroller->setProperty("contentWidth", width());
    // On a screen wider than a phone the content keeps a readable column in the middle, while
    // the title bar and the background fill the width; wide content takes all of it.
    const double column = _FullWidth ? width() : std::min(width(), ReadableWidth);
    _ContentContainer->setX(std::round((width() - column) / 2));
    _ContentContainer->setWidth(column);
    if (!_FillHeightHeld) _ContentContainer->SetFillHeight(scrollHeight);
    _ContentContainer->Relayout();
}

void ContentView::HoldFillHeight(bool hold)
{
    if (_FillHeightHeld == hold) return;
    _FillHeightHeld = hold;
    if (!hold) LayoutParts();
}

} // namespace Tavlo::Viewer
