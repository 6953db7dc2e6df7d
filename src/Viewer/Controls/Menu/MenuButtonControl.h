#pragma once
// MenuButtonControl: one menu entry ("MenuButton"): an icon and a label; a tap opens the content
// named by "contentId", with the request parameters that "paramKeys" names. Without a content
// event handler it raises menuButtonPressedEvent instead.
#include "Util/ServiceImageData.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Event/MenuButtonPressedEvent.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Tavlo::Viewer {

class MenuButtonControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    // The icon reference in its text form (empty for none).
    Q_PROPERTY(QString iconData READ iconDataText NOTIFY iconDataChanged FINAL)
    Q_PROPERTY(QString iconURL READ iconURL NOTIFY iconURLChanged FINAL)
    Q_PROPERTY(bool isNavigationEnabled READ isNavigationEnabled NOTIFY isNavigationEnabledChanged FINAL)

public:
    static constexpr QLatin1StringView PARAMKEYS_SEPARATOR{","};

    explicit MenuButtonControl(QQuickItem* parent = nullptr);

    QString text() const { return _Text; }
    const std::optional<Util::ServiceImageData>& IconData() const { return _IconData; }
    QString iconDataText() const { return _IconData ? _IconData->Serialize() : QString(); }
    QString iconURL() const { return _IconURL; }
    bool isNavigationEnabled() const { return _IsNavigationEnabled; }
    double TargetContentId() const { return _ContentId; }

    // The tap, once the button has checked that navigation is on.
    virtual void ButtonClick();
    // The entry's content while navigation is on; the tap goes through the skin's button.
    std::optional<QList<NavigationTap>> NavigationTaps() const override;
    bool PerformNavigationTap(const NavigationTap& tap) override;
    // "paramKeys" split at every comma, untrimmed; none without the attribute.
    static QStringList ParamKeys(const Util::XmlElement& element);

signals:
    void textChanged();
    void iconDataChanged();
    void iconURLChanged();
    void isNavigationEnabledChanged();
    void menuButtonPressedEvent(const Tavlo::Viewer::MenuButtonPressedEvent& event);

protected:
    void InitializeControl() override;
    QStringList optionalSkinParts() const override { return {QStringLiteral("button")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    // Connects the skin part "button" so a tap reaches ButtonClick.
    void ConnectButton(QObject* button);

    QString _Text;
    std::optional<Util::ServiceImageData> _IconData;
    QString _IconURL;
    bool _IsNavigationEnabled = true;
    double _ContentId = 0;
};

} // namespace Tavlo::Viewer
