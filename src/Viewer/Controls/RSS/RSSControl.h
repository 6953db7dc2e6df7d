#pragma once
// RSSControl: an "RSS" element: its "RSSNews" items as a list of menu buttons; a tap opens the item
// as a sub-content of its picture, its headline with the text, and the link to the full article.
// The service reads the feed and sends the items; the app fetches no feed itself. A feed the service
// sent no items for says that the news are not available.
#include "Viewer/Component/FeedControl.h"
#include "Viewer/Event/MenuButtonPressedEvent.h"

#include <QPointer>
#include <vector>

namespace Tavlo::Viewer {

class MenuButtonControl;

class RSSControl : public Tavlo::Viewer::FeedControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")

public:
    static inline const QString UNAVAILABLE_KEY = QStringLiteral("Label_News_Unavailable");

    explicit RSSControl(QQuickItem* parent = nullptr);

    const std::vector<QPointer<MenuButtonControl>>& Buttons() const { return _Buttons; }
    // A tap per item, each opening the item's sub-content.
    std::optional<QList<NavigationTap>> NavigationTaps() const override;
    bool PerformNavigationTap(const NavigationTap& tap) override;
    // Opens the item at the event's position.
    void HandleMenuButtonPressed(const MenuButtonPressedEvent& event);
    // The sub-content of one item: "Image", a "Text" with header and HTML body, a "Text" link.
    static Util::XmlElement ItemContent(const Util::XmlElement& item);

protected:
    void InitializeControl() override;
    void StartControl() override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("vGroup")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    std::vector<Util::XmlElement> _Items;
    std::vector<QPointer<MenuButtonControl>> _Buttons;
    QPointer<QQuickItem> _VGroup;
};

} // namespace Tavlo::Viewer
