#pragma once
// ViewContainer: the one item that shows content. It builds screens with its ContentViewBuilder,
// keeps built screens in a cache keyed by content id, and is the content event handler of every
// control. It never talks to the service: a content that is not cached and every data submission
// leave as signals that the application answers (ShowContent with the new content).
#include "Core/SkinnableComponent.h"
#include "Util/Xml.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/ContentViewBuilder.h"
#include "Viewer/Event/ContentSelectedEvent.h"
#include "Viewer/Event/DataSubmittedEvent.h"
#include "Viewer/Interface/IContentEventHandler.h"
#include "Viewer/ViewCacheBudget.h"

#include <QPointer>
#include <functional>
#include <map>

namespace Tavlo::Viewer {

class ContentView;

class ViewContainer : public Tavlo::Core::SkinnableComponent, public IContentEventHandler
{
    Q_OBJECT

public:
    using ControlFactory = ContentViewBuilder::ControlFactory;
    // Makes the background picture from the "ViewBGImage" setting (an image reference).
    using BackgroundImageFactory = std::function<QQuickItem*(const QString& imageReference)>;

    static constexpr QLatin1StringView CONTENT_SELECTED = ContentSelectedEvent::TYPE;
    static constexpr QLatin1StringView DATA_SUBMITTED = DataSubmittedEvent::TYPE;

    // Registers the control classes the viewer has. The application sizes and scales it.
    explicit ViewContainer(QQuickItem* parent = nullptr);
    ~ViewContainer() override;

    // Files a control class by its short name; the same name again replaces the earlier class.
    void RegisterControl(const QString& shortClassName, ControlFactory factory);
    template <typename T> void RegisterControl() { _ContentViewBuilder.RegisterContentControl<T>(); }
    const ContentViewBuilder& Builder() const { return _ContentViewBuilder; }

    // Builds and shows a main content. A fault while building leaves the current screen and is
    // reported through contentFailed.
    void ShowContent(const Util::XmlElement& content);
    // Shows the content at once when creation is complete, otherwise at creation complete.
    void SetContentXMLSource(const Util::XmlElement& content);
    // The display changed size. Only a real turn (the width changes and wider-than-tall flips)
    // builds a screen without auto orientation anew; any other resize lays the screen out again and keeps
    // its state and scroll position (the on-screen keyboard resizes the window, too).
    void OrientationChange();
    // The device's back key (Escape on desktop): goes to the parent content when the screen has one
    // above 0; true when it did.
    bool BackKeyPressed();

    void SetBackgroundImage(bool visible);
    void SetBackgroundImageFactory(BackgroundImageFactory factory)
    {
        _BackgroundImageFactory = std::move(factory);
    }
    QQuickItem* BackgroundImage() const { return _BackgroundImage; }
    void ClearViewStack();

    ContentView* CurrentView() const { return _CurrentContentView; }
    ContentView* CachedView(double contentId) const;
    int CachedViewCount() const { return int(_ViewStack.size()); }
    // How many screens and controls the cache keeps at most (ViewCacheBudget's defaults).
    void SetCacheBudget(int maxScreens, int maxControls) { _CacheBudget.SetLimits(maxScreens, maxControls); }
    const Util::XmlElement& CurrentMainContentXML() const { return _CurrentMainContentXML; }
    bool IsCreationComplete() const { return _IsCreationComplete; }
    // Screen changes slide (off until the application turns them on; reduced motion keeps them
    // off). While one runs, the screen left is still drawn beside the current one.
    void SetTransitionsEnabled(bool enabled) { _TransitionsEnabled = enabled; }
    bool IsTransitionRunning() const { return _InTransition; }
    // Ends a running screen change at once, at its end.
    void EndTransition();

    void ContentSelected(double contentId, const QStringList& paramKeys = {}) override;
    void SubContentSelected(const Util::XmlElement& subContent) override;
    void DataSubmitted(const Util::XmlElement& data, std::function<void(bool)> callback = {}) override;

signals:
    // Only when no fresh cached screen exists for the id; the application requests the content.
    void contentSelected(double contentId, const QStringList& contentRequestParamKeys);
    void dataSubmitted(double contentId, const Tavlo::Util::XmlElement& dataXML,
                       const std::function<void(bool)>& callback);
    // Building or switching a screen failed; the screen shown stays.
    void contentFailed(const QString& message);
    // Another screen is shown (or the same one again, from the cache).
    void currentViewChanged();
    // A screen change has ended: only the current screen is drawn.
    void transitionFinished();

protected:
    QString getCurrentSkinState() const override;
    QStringList requiredSkinParts() const override;
    void partAdded(const QString& name, QQuickItem* part) override;
    void onCreationComplete() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegisterViewerControls();
    ContentView* Adopt(ContentView* view);
    // mayCache: false for a sub-content screen, which is never cached.
    void ShowView(ContentView* view, bool mayCache = true);
    // Takes a screen that is not current out of sight: hidden when cached, else out of the group.
    void LeaveGroup(ContentView* view);
    void StartTransition(ContentView* leaving, ContentView* coming);
    // The picture of the background the screen on top carries while it slides; nullptr without one.
    QQuickItem* Backdrop();
    bool IsTurnSinceBuilt() const;
    void Release(ContentView* view);
    bool IsCached(const ContentView* view) const;
    // Drops the least recently shown screens the budget has no room for.
    void DropOverBudget();
    QQuickItem* GroupContainer() const;
    QQuickItem* GroupBackgroundImage() const;
    void PlaceBackgroundImage();
    void ShowDeviceDebugMessage();
    template <typename Action> bool Guarded(const QString& what, Action action);

    ContentViewBuilder _ContentViewBuilder;
    QPointer<ContentView> _CurrentContentView;
    Util::XmlElement _CurrentMainContentXML;
    std::map<double, QPointer<ContentView>> _ViewStack;
    ViewCacheBudget _CacheBudget;
    // The container's size when the current main content was built.
    QSizeF _BuiltSize;
    bool _IsCreationComplete = false;
    QPointer<QQuickItem> _BackgroundImage;
    BackgroundImageFactory _BackgroundImageFactory;
    QPointer<QQuickItem> _GroupContainer;
    QPointer<QQuickItem> _GroupBackgroundImage;
    bool _TransitionsEnabled = false;
    bool _Rebuilding = false;
    bool _InTransition = false;
    QPointer<ContentView> _Leaving;
    QPointer<ContentView> _Coming;
    QPointer<QObject> _LeavingAnimation;
    QPointer<QObject> _ComingAnimation;
    QPointer<QQuickItem> _Backdrop; // the background's picture the screen on top carries
    bool _BackdropStale = false;
};

} // namespace Tavlo::Viewer

Q_DECLARE_METATYPE(Tavlo::Util::XmlElement)
Q_DECLARE_METATYPE(std::function<void(bool)>)
