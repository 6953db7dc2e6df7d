#pragma once
// ContentView: one screen. The title bar stays fixed at the top; below it the controls sit in one
// vertically scrolling column. The view merges its controls' flags into its screen-wide settings,
// answers the title bar's back button and passes the container's lifecycle calls to its controls.
#include "Util/Xml.h"
#include "Viewer/Interface/IContentEventHandler.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace Tavlo::Viewer {

class ContentControl;
class ControlConfigurationChangedEvent;
class VerticalGroup;

class ContentView : public QQuickItem
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView BACKBUTTON_CUSTOMEVENT{"backButtonCustomEvent"};
    // The widest column of content on a tablet, in layout units (a phone's screen is narrower).
    static constexpr double ReadableWidth = 600;

    // Records the creation time (the app's clock) and builds the title area and the scroller.
    explicit ContentView(const Util::XmlElement& contentXML, QQuickItem* parent = nullptr);
    ~ContentView() override;

    const Util::XmlElement& ContentXML() const { return _ContentXML; }
    double ContentViewInitTime() const { return _ContentViewInitTime; }
    double ContentId() const { return _ContentId; }
    void SetContentId(double id) { _ContentId = id; }
    double ParentContentId() const { return _ParentContentId; }
    void SetParentContentId(double id) { _ParentContentId = id; }
    bool AllowCaching() const { return _AllowCaching; }
    void SetAllowCaching(bool on) { _AllowCaching = on; }
    bool EnableCustomBackButtonHandler() const { return _EnableCustomBackButtonHandler; }
    void SetEnableCustomBackButtonHandler(bool on) { _EnableCustomBackButtonHandler = on; }
    bool AllowBackgroundImage() const { return _AllowBackgroundImage; }
    bool AllowAutoOrientation() const { return _AllowAutoOrientation; }
    void SetContentEventHandler(IContentEventHandler* handler) { _ContentEventHandler = handler; }

    // The title bar, inserted above the scroller. When it has a signal backButtonClick() the view
    // answers it (OnBackButtonClick).
    void SetTitlebarControl(QQuickItem* titleBar);
    QQuickItem* TitlebarControl() const { return _TitleBar; }

    // Appends the control to the scrolling column and merges its flags into the screen. The
    // column takes it when the screen enters a window: the controls that fill the first viewport
    // (and half a viewport more) before the screen's first frame, the rest right after that frame.
    void AddContentControl(ContentControl* control);
    // Controls still waiting for the column (until the frame after the screen was first shown).
    bool HasUnplacedControls() const { return !_Unplaced.isEmpty(); }
    QList<ContentControl*> ContentControls() const;
    // Content elements the builder did not show: the element's name and why ("unknown": no
    // control class of that name; "inactive": switched off by the content).
    struct SkippedElement
    {
        QString element;
        QString reason;
    };
    void AddSkippedElement(const QString& element, const QString& reason)
    {
        _Skipped.append({element, reason});
    }
    const QList<SkippedElement>& SkippedElements() const { return _Skipped; }

    // Whether the column scrolls vertically; the control merged last decides.
    bool VerticalScrollEnabled() const { return _VerticalScrollEnabled; }

    QQuickItem* ContentScroller() const { return _ContentScroller; }
    // While held, controls that fill the scroll area keep the height they have, however the screen
    // grows: a picture of the whole content shows them at the device's height.
    void HoldFillHeight(bool hold);
    VerticalGroup* ContentContainer() const { return _ContentContainer; }

    void OrientationChange();
    void ResumeContentView();
    void UnloadContentView();
    void DisposeContentView();

    // The title bar's back button: the controls that asked for it, or the parent content.
    Q_INVOKABLE void OnBackButtonClick();
    // The device's back key: true when a control of the screen used it (a web page stepping back).
    bool BackKeyPressed();

signals:
    void backButtonCustomEvent();
    // A control's hook failed while the view answered input; the container reports it.
    void contentFailed(const QString& message);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void MergeControlFlags(ContentControl* control);
    void OnConfigurationChanged(const ControlConfigurationChangedEvent& event);
    void SetVerticalScrollEnabled(bool on);
    void CreateScroller();
    void LayoutParts();
    void FollowParentSize();
    // Gives the column the waiting controls: all, or those that fill the first viewport.
    void PlaceControls(bool all);
    // Lays out the columns and rows inside the item now, so that its height is known.
    static void PositionNow(QQuickItem* item);
    template <typename Hook> void ForEachControl(Hook hook);

    Util::XmlElement _ContentXML;
    double _ContentViewInitTime = 0;
    double _ContentId = 0;
    double _ParentContentId = 0;
    bool _AllowCaching = true;
    IContentEventHandler* _ContentEventHandler = nullptr;
    bool _EnableCustomBackButtonHandler = false;
    bool _AllowBackgroundImage = true;
    bool _FillHeightHeld = false;
    bool _AllowAutoOrientation = false;
    bool _VerticalScrollEnabled = true;
    bool _FullWidth = false; // a gallery, a map or a web page: no readable column

    QPointer<QQuickItem> _TitleBar;
    QQuickItem* _ContentScroller = nullptr;
    VerticalGroup* _ContentContainer = nullptr;
    QList<QPointer<ContentControl>> _Controls;
    QList<QPointer<ContentControl>> _Unplaced;
    QList<SkippedElement> _Skipped;
    QMetaObject::Connection _ParentWidth, _ParentHeight;
};

} // namespace Tavlo::Viewer
