/*
 * Joins the two events a content control waits for, its element being read and its skin being
 * complete, in one guarded check that both paths call. Flag setters store first and then announce,
 * so a receiver reads the new value from the control.
 */
#include "ContentControl.h"

#include "Viewer/Event/ControlConfigurationChangedEvent.h"

namespace Tavlo::Viewer {

ContentControl::ContentControl(QQuickItem* parent) : Core::SkinnableComponent(parent)
{
}

void ContentControl::InitializeContentControl(const Util::XmlElement& element, IContentEventHandler* handler)
{
    _ContentElement = element;
    _ContentEventHandler = handler;
    // Runs after both fields are stored, so an override can already use them. _Initialized is
    // still false here, so a skin completing meanwhile cannot start a half-read control; the check
    // below catches up.
    InitializeControl();
    _Initialized = true;
    startWhenReady();
}

void ContentControl::SetContentEventHandler(IContentEventHandler* handler)
{
    _ContentEventHandler = handler;
    emit contentEventHandlerChanged();
}

QObject* ContentControl::contentEventHandlerObject() const
{
    return dynamic_cast<QObject*>(_ContentEventHandler);
}

void ContentControl::SetFitHeightToContainer(bool on)
{
    _FitHeightToContainer = on;
    announceConfiguration();
}

void ContentControl::SetAllowVerticalScroll(bool on)
{
    _AllowVerticalScroll = on;
    announceConfiguration();
}

QString ContentControl::OwnText(const Util::XmlElement& element)
{
    QString text;
    // For a<b>x</b>c this gives "ac", where XmlElement::Text() stops at "a".
    for (pugi::xml_node node = element.Node().first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += QString::fromUtf8(node.value());
    return text;
}

void ContentControl::onCreationComplete()
{
    startWhenReady();
}

void ContentControl::announceConfiguration()
{
    // Announced on every assignment, changed or not: the screen merges the flags again.
    if (_EnableConfigurationEvent)
        emit controlConfigurationChangedEvent(ControlConfigurationChangedEvent(this));
}

void ContentControl::startWhenReady()
{
    if (_Started || !_Initialized || !isCreationComplete()) return;
    // Set before the call, so re-entry from StartControl returns at the guard.
    _Started = true;
    StartControl();
}

} // namespace Tavlo::Viewer
