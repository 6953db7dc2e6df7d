#pragma once
// MapButtonControl ("MapButton"): a picture of the map that opens the element's own children (usually
// a "Map") as a sub-content screen. The picture is a still map around the first "Location" below it.
#include "MapView.h"
#include "Viewer/Component/ContentControl.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class MapButtonControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY initialized FINAL)
    Q_PROPERTY(double deviceScale READ deviceScale CONSTANT FINAL)

public:
    static inline const QString PREVIEW_NO_MAP_SUPPORT = QStringLiteral("previewNoMapSupport");
    static constexpr double PreviewZoom = 14;

    explicit MapButtonControl(QQuickItem* parent = nullptr);

    bool hasLocation() const { return _HasLocation; }
    double deviceScale() const;

    Q_INVOKABLE void HandleButtonMapClick();
    // One tap: the map of its controls.
    std::optional<QList<NavigationTap>> NavigationTaps() const override
    {
        return QList<NavigationTap>{{0, true, -1}};
    }
    bool PerformNavigationTap(const NavigationTap&) override
    {
        HandleButtonMapClick();
        return true;
    }

signals:
    void initialized();

protected:
    void InitializeControl() override;
    void StartControl() override;
    QString skinClassName() const override { return QStringLiteral("MapButtonControlSkin"); }
    QStringList optionalSkinParts() const override { return {QStringLiteral("map")}; }
    void partAdded(const QString& name, QQuickItem* part) override;
    void UnloadControl() override;

private:
    QPointer<MapView> _Map;
    bool _HasLocation = false;
    double _Lat = 0, _Long = 0;
};

} // namespace Tavlo::Viewer
