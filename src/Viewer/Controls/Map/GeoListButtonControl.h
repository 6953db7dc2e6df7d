#pragma once
// GeoListButtonControl ("GeoListButton"): a menu entry with the distance from the user after its
// label, in metres under 1 km and in kilometres above. The distance comes from the service; a tap
// opens the content without request parameters.
#include "Viewer/Controls/Menu/MenuButtonControl.h"

namespace Tavlo::Viewer {

class GeoListButtonControl : public Tavlo::Viewer::MenuButtonControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString info READ info NOTIFY infoChanged FINAL)

public:
    explicit GeoListButtonControl(QQuickItem* parent = nullptr);

    QString info() const { return _Info; }
    void ButtonClick() override;

    // " (120 m)", " (2.4 km)", " (13 km)", with the decimal separator of the content's language
    // (" (2,4 km)" in German); empty for a distance that is not a number.
    static QString DistanceText(const QString& distanceKm);

signals:
    void infoChanged();

protected:
    void InitializeControl() override;
    QString skinClassName() const override { return QStringLiteral("GeoListButtonControlSkin"); }

private:
    QString _Info;
};

} // namespace Tavlo::Viewer
