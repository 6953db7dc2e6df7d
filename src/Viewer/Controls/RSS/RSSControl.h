#pragma once
// RSSControl: an "RSS" element: its "RSSNews" items as a list of menu buttons; a tap opens the item
// as a sub-content of its picture, its headline with the text, and the link to the full article.
// The service reads the feed and sends the items; the app fetches no feed itself.
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Event/MenuButtonPressedEvent.h"

#include <QPointer>
#include <vector>

namespace Tavlo::Viewer {

class MenuButtonControl;

class RSSControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT

public:
    explicit RSSControl(QQuickItem* parent = nullptr);

    const std::vector<QPointer<MenuButtonControl>>& Buttons() const { return _Buttons; }
    // Opens the item at the event's position.
    void HandleMenuButtonPressed(const MenuButtonPressedEvent& event);
    // The sub-content of one item: "Image", a "Text" with header and HTML body, a "Text" link.
    static Util::XmlElement ItemContent(const Util::XmlElement& item);

protected:
    void StartControl() override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("vGroup")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    std::vector<Util::XmlElement> _Items;
    std::vector<QPointer<MenuButtonControl>> _Buttons;
    QPointer<QQuickItem> _VGroup;
};

} // namespace Tavlo::Viewer
