#pragma once
// WebLink: a web address that opens on a tap: inside the app as a sub-content with a web screen
// when it has a content event handler, outside the app otherwise.
#include "Core/SkinnableComponent.h"
#include "Util/Xml.h"
#include "Viewer/Interface/IContentEventHandler.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class WebLink : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString webUrl READ webUrl WRITE SetWebUrl NOTIFY webUrlChanged FINAL)
    Q_PROPERTY(double paddingTop READ paddingTop WRITE setPaddingTop NOTIFY paddingChanged FINAL)
    Q_PROPERTY(double paddingBottom READ paddingBottom WRITE setPaddingBottom NOTIFY paddingChanged FINAL)
    // Skins hand on the control's handler; only a QObject handler can pass through QML.
    Q_PROPERTY(
        QObject* contentEventHandler READ contentEventHandlerObject WRITE setContentEventHandlerObject FINAL)

public:
    static constexpr QLatin1StringView CONTENT_ELEMENT{"Content"};
    static constexpr QLatin1StringView WEB_ELEMENT{"Web"};
    static constexpr QLatin1StringView URL_ELEMENT{"URL"};

    explicit WebLink(QQuickItem* parent = nullptr);
    // The skin goes first, while its bindings can still read this object.
    ~WebLink() override { delete skin(); }

    QString webUrl() const { return _WebUrl; }
    void SetWebUrl(const QString& url);
    double paddingTop() const { return _PaddingTop; }
    void setPaddingTop(double padding);
    double paddingBottom() const { return _PaddingBottom; }
    void setPaddingBottom(double padding);
    void SetContentEventHandler(IContentEventHandler* handler) { _ContentEventHandler = handler; }
    QObject* contentEventHandlerObject() const { return dynamic_cast<QObject*>(_ContentEventHandler); }
    void setContentEventHandlerObject(QObject* handler);

    // A sub-content showing url in the web screen: "Content" > "Web" > "URL".
    static Util::XmlElement WebContent(const QString& url);

    // The link label was tapped.
    Q_INVOKABLE void HandleLabelLinkClick();

    // Opens an address the way every link of a screen does: a web address inside the app, as a
    // sub-content with a web screen, when there is a handler; anything else (and every address
    // without a handler) outside the app through the platform.
    static void OpenAddress(const QString& address, IContentEventHandler* handler);
    // Hands an address outside the app; when the device cannot open it (a scheme that may not
    // leave the app, or no program for it) the guest is told so. True when it was handed on.
    static bool OpenOutside(const QUrl& url);
    static inline const QString CANNOT_OPEN_KEY = QStringLiteral("Label_Link_CannotOpen");

signals:
    void webUrlChanged();
    void paddingChanged();

private:
    QString _WebUrl;
    double _PaddingTop = 0;
    double _PaddingBottom = 0;
    IContentEventHandler* _ContentEventHandler = nullptr;
};

} // namespace Tavlo::Viewer
