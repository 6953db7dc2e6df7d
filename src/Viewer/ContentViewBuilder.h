#pragma once
// ContentViewBuilder: turns a content element into a screen. It keeps the registry of control
// classes by short class name ("TextControl"); a child element N is shown by the class filed as
// N + "Control". Unregistered and inactive children are skipped; the screen lists them. So is a
// child nested deeper than a content may be (Util::XmlElement::MaxDepth), or a text whose rich
// text nests deeper than that, before any control walks it.
#include "Util/Xml.h"
#include "Viewer/Interface/IContentEventHandler.h"

#include <QHash>
#include <QString>
#include <functional>

namespace Tavlo::Viewer {

class ContentControl;
class ContentView;

class ContentViewBuilder
{
public:
    using ControlFactory = std::function<ContentControl*()>;

    static constexpr QLatin1StringView CONTROL_SUFFIX{"Control"};
    static constexpr QLatin1StringView TITLEBAR_ELEMENT{"TitleBar"};
    static constexpr QLatin1StringView SHAREBAR_CLASS{"CommunFeatControl"};
    static constexpr QLatin1StringView TEXT_ELEMENT{"Text"};
    static constexpr QLatin1StringView CONTENT_ELEMENT{"Content"};
    static inline const QString SKIPPED_UNKNOWN = QStringLiteral("unknown");
    static inline const QString SKIPPED_INACTIVE = QStringLiteral("inactive");
    static inline const QString SKIPPED_TOO_DEEP = QStringLiteral("tooDeep");

    explicit ContentViewBuilder(IContentEventHandler* handler) : _ContentEventHandler(handler) {}

    // Files the factory under the class name without namespace; a later one replaces an earlier one.
    void RegisterContentControl(const QString& className, ControlFactory factory);
    template <typename T> void RegisterContentControl()
    {
        RegisterContentControl(QString::fromLatin1(T::staticMetaObject.className()), [] { return new T(); });
    }
    bool IsRegistered(const QString& className) const;
    QStringList RegisteredClasses() const { return _ContentControls.keys(); }

    // A new screen; whatever a control's initialisation raises reaches the caller (the half-built
    // screen is deleted).
    ContentView* CreateContentView(const Util::XmlElement& content) const;
    // A screen of the sub-content's children under the main content's id, title and icon.
    ContentView* CreateSubContentView(const Util::XmlElement& mainContent,
                                      const Util::XmlElement& subContent) const;

    // Strips a namespace or package: "Tavlo::Viewer::TextControl" -> "TextControl".
    static QString ShortClassName(const QString& className);

private:
    ContentControl* CreateControl(const QString& className) const;

    QHash<QString, ControlFactory> _ContentControls;
    IContentEventHandler* _ContentEventHandler;
};

} // namespace Tavlo::Viewer
