#pragma once
// LinkButtonControl: a "LinkButton", a text menu button that opens "url" instead of a content. An
// address that starts with exactly "http://" opens in the in-app web screen (below the main
// content's title bar); every other address opens outside the app, through the open-outside
// service's allow-list. "contentId" and "paramKeys" are not used; "nonav" still stops the tap.
#include "TextMenuButtonControl.h"

namespace Tavlo::Viewer {

class LinkButtonControl : public Tavlo::Viewer::TextMenuButtonControl
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView PROTOCOL_HTTP{"http://"};

    explicit LinkButtonControl(QQuickItem* parent = nullptr) : TextMenuButtonControl(parent) {}

    void ButtonClick() override;
    // Its address, opened in the web screen or outside the app, instead of a content.
    std::optional<QList<NavigationTap>> NavigationTaps() const override;

protected:
    QString skinClassName() const override { return QStringLiteral("TextMenuButtonControlSkin"); }
};

} // namespace Tavlo::Viewer
