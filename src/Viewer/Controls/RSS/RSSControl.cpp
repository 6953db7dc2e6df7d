/*
 * Lists news items as menu buttons and opens the tapped one. StartControl makes a "MenuButton"
 * element for each item, with the item's position in the place of a content id. A tap brings that
 * position back in the pressed event, HandleMenuButtonPressed looks the item up by it, and
 * ItemContent builds the sub-content for the event handler. This works only while _Items and
 * _Buttons keep the same order.
 */
#include "RSSControl.h"

#include "Viewer/Controls/Menu/MenuButtonControl.h"

#include <cmath>

namespace Tavlo::Viewer {

namespace {
QString ChildText(const Util::XmlElement& item, const char* name)
{
    return item.FirstChild(name).Text();
}
} // namespace

RSSControl::RSSControl(QQuickItem* parent) : FeedControl(parent)
{
}

void RSSControl::InitializeControl()
{
    // A feed named but no item sent: the service could not read it.
    const Util::XmlElement& element = ContentElement();
    // An element that names no feed gets no message, even when it has no items.
    if (element.Attribute("feed").isEmpty() || !element.FirstChild("RSSNews").IsNull()) return;
    SetUnavailable(UNAVAILABLE_KEY);
}

void RSSControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name == u"vGroup") _VGroup = part;
}

void RSSControl::StartControl()
{
    // Built once, when both the skin and the element are there.
    const Util::XmlElement& element = ContentElement();
    if (!element || !_VGroup) return;
    int position = 0;
    for (const Util::XmlElement& item : element.Children()) {
        if (item.Name() != u"RSSNews") continue;
        // Item, button and position advance together, and other children are skipped before any of
        // them: with "RSSNews", "Other", "RSSNews" the two buttons get positions 0 and 1.
        _Items.push_back(item);
        Util::XmlElement button = Util::XmlElement::Create("MenuButton");
        button.SetAttribute("label", ChildText(item, "Title"));
        button.SetAttribute("iconURL", ChildText(item, "Image"));
        button.SetAttribute("contentId", QString::number(position++));
        auto* control = new MenuButtonControl();
        // No handler: a tap raises the pressed event with the position instead of navigating.
        control->InitializeContentControl(button, nullptr);
        connect(control, &MenuButtonControl::menuButtonPressedEvent, this,
                &RSSControl::HandleMenuButtonPressed);
        control->setParentItem(_VGroup);
        // Two parents are needed: setParentItem makes the button appear in the group, setParent
        // gives the group ownership, so the button is deleted with it.
        control->setParent(_VGroup);
        control->setWidth(_VGroup->width());
        // The control is the connection's context, so the lambda is no longer called once the
        // button is gone.
        connect(_VGroup, &QQuickItem::widthChanged, control,
                [control, group = _VGroup] { control->setWidth(group->width()); });
        _Buttons.emplace_back(control);
    }
}

Util::XmlElement RSSControl::ItemContent(const Util::XmlElement& item)
{
    Util::XmlElement content = Util::XmlElement::Create("Content");
    const QString image = ChildText(item, "Image");
    const QString title = ChildText(item, "Title");
    const QString description = ChildText(item, "Description");
    const QString link = ChildText(item, "Link");
    if (!image.isEmpty()) content.AppendChild("Image").SetText(image);
    // A title alone still makes a text, with an empty body; with both empty the element is left
    // out.
    if (!title.isEmpty() || !description.isEmpty()) {
        Util::XmlElement text = content.AppendChild("Text");
        text.SetAttribute("header", title);
        text.SetAttribute("isHTML", "true");
        text.SetText(description);
    }
    // A text with only a link shows the web link, which opens the article.
    if (!link.isEmpty()) content.AppendChild("Text").SetAttribute("link", link);
    return content;
}

void RSSControl::HandleMenuButtonPressed(const MenuButtonPressedEvent& event)
{
    IContentEventHandler* handler = ContentEventHandler();
    if (!handler) return;
    const double position = event.ContentId;
    // NaN would pass both range comparisons, so it has to be caught before the cast to an index.
    // With three items, positions 0 to 2 are accepted.
    if (!std::isfinite(position) || position < 0 || position >= double(_Items.size())) return;
    handler->SubContentSelected(ItemContent(_Items[size_t(position)]));
}

std::optional<QList<ContentControl::NavigationTap>> RSSControl::NavigationTaps() const
{
    QList<NavigationTap> taps;
    // The index goes into the tap's item, which PerformNavigationTap uses to find the button
    // again.
    for (int n = 0; n < int(_Buttons.size()); ++n)
        taps.append({0, true, n});
    return taps;
}

bool RSSControl::PerformNavigationTap(const NavigationTap& tap)
{
    // The entries are QPointers and turn null when a button is deleted, so a valid index alone is
    // not enough.
    if (tap.item < 0 || tap.item >= int(_Buttons.size()) || !_Buttons[size_t(tap.item)]) return false;
    _Buttons[size_t(tap.item)]->ButtonClick();
    return true;
}

} // namespace Tavlo::Viewer
