/*
 * Reads a menu entry from its XML element and turns a tap into a content request. A tap on the
 * skin's button and a navigation tap both end in the virtual ButtonClick, so a subclass changes
 * what a tap does by overriding that alone.
 */
#include "MenuButtonControl.h"

#include "Util/NumberText.h"
#include "Viewer/Component/MenuButton.h"

namespace Tavlo::Viewer {

MenuButtonControl::MenuButtonControl(QQuickItem* parent) : ContentControl(parent)
{
}

void MenuButtonControl::InitializeControl()
{
    const Util::XmlElement& element = ContentElement();
    _ContentId = Util::NumberText::Parse(element.AttributeUtf8("contentId"));
    _Text = element.Attribute("label");
    _IconData = Util::ServiceImageData::Deserialize(element.Attribute("icon"));
    _IconURL = element.Attribute("iconURL");
    _IsNavigationEnabled = !AttributeIsTrue(element, "nonav");
    // Emitted only after every field is set, so a listener that reads another property sees the
    // new entry whole.
    emit textChanged();
    emit iconDataChanged();
    emit iconURLChanged();
    emit isNavigationEnabledChanged();
}

QStringList MenuButtonControl::ParamKeys(const Util::XmlElement& element)
{
    if (!element.HasAttribute("paramKeys")) return {};
    // "a, b" gives "a" and " b"; an attribute that is present but empty gives one empty key, not
    // an empty list.
    return element.Attribute("paramKeys").split(PARAMKEYS_SEPARATOR);
}

void MenuButtonControl::ButtonClick()
{
    IContentEventHandler* handler = ContentEventHandler();
    if (!handler) {
        emit menuButtonPressedEvent(MenuButtonPressedEvent{_ContentId});
        return;
    }
    handler->ContentSelected(_ContentId, ParamKeys(ContentElement()));
}

void MenuButtonControl::partAdded(const QString& name, QQuickItem* part)
{
    ContentControl::partAdded(name, part);
    if (name == u"button") ConnectButton(part);
}

void MenuButtonControl::ConnectButton(QObject* button)
{
    // A part of another type is left unconnected; PerformNavigationTap then calls ButtonClick
    // directly.
    if (auto* menuButton = qobject_cast<MenuButton*>(button))
        menuButton->SetMenuButtonClick([this] { ButtonClick(); });
}

std::optional<QList<ContentControl::NavigationTap>> MenuButtonControl::NavigationTaps() const
{
    if (!isNavigationEnabled()) return std::nullopt;
    // The last value is the item index; -1 because this control has no list of items, unlike
    // RSSControl.
    return QList<NavigationTap>{{TargetContentId(), false, -1}};
}

bool MenuButtonControl::PerformNavigationTap(const NavigationTap&)
{
    // Through the skin's button, as a tap goes.
    if (auto* button = qobject_cast<MenuButton*>(skinPart(QStringLiteral("button"))))
        button->click();
    else
        ButtonClick();
    return true;
}

} // namespace Tavlo::Viewer
