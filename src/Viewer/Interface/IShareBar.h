#pragma once
// The builder's side of the share bar: the control registered as "CommunFeatControl" implements
// this to receive what the screen shares. Without such a class no share bar is added.
#include <QString>

namespace Tavlo::Viewer {

struct ShareContent
{
    QString Title;       // "header" of the first active "Text" child, empty when none
    QString Description; // its text, as plain text when it is layout markup
    bool FacebookEnabled = false;
    bool TwitterEnabled = false;
    bool EmailEnabled = false;

    bool AnyEnabled() const { return FacebookEnabled || TwitterEnabled || EmailEnabled; }
};

class IShareBar
{
public:
    virtual ~IShareBar() = default;
    // Called once, before the bar is initialised and added as the last control of the screen.
    virtual void SetShareContent(const ShareContent& content) = 0;
};

} // namespace Tavlo::Viewer
