#pragma once
// ContentControl: the base of every control built from content XML. The builder creates it (its
// constructor sets its flags), sets its ids, calls InitializeContentControl with its element and the
// content event handler, and adds it to a screen, which merges the flags. Subclasses override the
// hooks they need; the common case is InitializeControl (read the element) and
// getCurrentSkinState (the page to show). StartControl runs once both the skin and the element are
// there, whichever comes second.
#include "Core/SkinnableComponent.h"

#include "Util/Xml.h"
#include "Viewer/Event/ControlConfigurationChangedEvent.h"
#include "Viewer/Interface/IContentEventHandler.h"
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <optional>

namespace Tavlo::Viewer {

class ContentControl : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ANONYMOUS
    // The handler as seen by skins, which hand it on (a WebLink takes it); null when the handler is
    // not a QObject.
    Q_PROPERTY(
        QObject* contentEventHandler READ contentEventHandlerObject NOTIFY contentEventHandlerChanged FINAL)

public:
    explicit ContentControl(QQuickItem* parent = nullptr);
    // The skin goes first, while its bindings can still read this object.
    ~ContentControl() override { delete skin(); }

    // Stores the element and the handler (without announcing the handler) and runs InitializeControl.
    void InitializeContentControl(const Util::XmlElement& element, IContentEventHandler* handler);

    const Util::XmlElement& ContentElement() const { return _ContentElement; }
    IContentEventHandler* ContentEventHandler() const { return _ContentEventHandler; }
    void SetContentEventHandler(IContentEventHandler* handler);
    QObject* contentEventHandlerObject() const;

    double CurrentContentId() const { return _CurrentContentId; }
    void SetCurrentContentId(double id) { _CurrentContentId = id; }
    double ParentContentId() const { return _ParentContentId; }
    void SetParentContentId(double id) { _ParentContentId = id; }

    // Layout and screen flags; see ContentView for how a screen merges them.
    bool EnableConfigurationEvent() const { return _EnableConfigurationEvent; }
    void SetEnableConfigurationEvent(bool on) { _EnableConfigurationEvent = on; }
    bool AllowViewChaching() const { return _AllowViewChaching; }
    void SetAllowViewChaching(bool on) { _AllowViewChaching = on; }
    bool FitHeightToContainer() const { return _FitHeightToContainer; }
    void SetFitHeightToContainer(bool on); // announces itself when EnableConfigurationEvent is on
    bool AllowVerticalScroll() const { return _AllowVerticalScroll; }
    void SetAllowVerticalScroll(bool on); // announces itself when EnableConfigurationEvent is on
    bool EnableCustomBackButtonHandling() const { return _EnableCustomBackButtonHandling; }
    void SetEnableCustomBackButtonHandling(bool on) { _EnableCustomBackButtonHandling = on; }
    bool AllowBackgroundImage() const { return _AllowBackgroundImage; }
    void SetAllowBackgroundImage(bool on) { _AllowBackgroundImage = on; }
    bool AllowAutoOrientation() const { return _AllowAutoOrientation; }
    void SetAllowAutoOrientation(bool on) { _AllowAutoOrientation = on; }

    // Set by the builder: the control takes the full height of the screen's scroll area. Fixed once
    // the control is placed; a later FitHeightToContainer change does not resize it.
    bool FillsScrollArea() const { return _FillsScrollArea; }
    void SetFillsScrollArea(bool on) { _FillsScrollArea = on; }

    // Lifecycle hooks, called by the screen; each does nothing here.
    virtual void CustomBackButtonHandler() {} // the title bar's back button, when this control asked for it
    virtual bool BackKeyPressed() { return false; } // the device's back key; true when the control used it
    virtual void OrientationChange() {}             // display size changed on an auto-orienting screen
    virtual void ResumeControl() {}                 // the screen comes back from the view cache
    virtual void UnloadControl() {}                 // the screen is replaced by another
    virtual void DisposeControl() {}
    // Wide content (a gallery, a map, a web page) takes a tablet's whole width; the rest of a
    // screen keeps a readable column.
    virtual bool UsesFullWidth() const { return false; }

    // A tap the control offers to a walk through the app (the crawl): one that opens the content
    // contentId, or, with subContent, a screen of its own (a sub-content, the web screen); item is
    // the entry of a list of such taps (-1 for a control of one).
    struct NavigationTap
    {
        double contentId = 0;
        bool subContent = false;
        int item = -1;
    };
    // Its taps; none (std::nullopt) for a control that offers none of its own, whose text links
    // the walk taps instead.
    virtual std::optional<QList<NavigationTap>> NavigationTaps() const { return std::nullopt; }
    // Makes one of those taps as a guest would; false when the control no longer offers it.
    virtual bool PerformNavigationTap(const NavigationTap&) { return false; }

    // "true" in any letter case, the form of every attribute flag in content XML.
    static bool IsTrue(const QString& text) { return text.compare(u"true", Qt::CaseInsensitive) == 0; }
    static bool AttributeIsTrue(const Util::XmlElement& element, const char* name)
    {
        return IsTrue(element.Attribute(name));
    }
    // The element's own text: its text children joined, child elements left out.
    static QString OwnText(const Util::XmlElement& element);

signals:
    void contentEventHandlerChanged();
    void controlConfigurationChangedEvent(const Tavlo::Viewer::ControlConfigurationChangedEvent& event);

protected:
    // Reads the element; runs once, from InitializeContentControl.
    virtual void InitializeControl() {}
    // Runs once when both the skin and the element are there.
    virtual void StartControl() {}
    bool IsInitialized() const { return _Initialized; }

    void onCreationComplete() override;

private:
    void announceConfiguration();
    void startWhenReady();

    Util::XmlElement _ContentElement;
    IContentEventHandler* _ContentEventHandler = nullptr;
    double _CurrentContentId = std::numeric_limits<double>::quiet_NaN();
    double _ParentContentId = std::numeric_limits<double>::quiet_NaN();
    bool _EnableConfigurationEvent = false;
    bool _AllowViewChaching = true;
    bool _FitHeightToContainer = false;
    bool _AllowVerticalScroll = true;
    bool _EnableCustomBackButtonHandling = false;
    bool _AllowBackgroundImage = true;
    bool _AllowAutoOrientation = false;
    bool _FillsScrollArea = false;
    bool _Initialized = false;
    bool _Started = false;
};

} // namespace Tavlo::Viewer
