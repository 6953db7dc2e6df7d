#pragma once
// GradientFill: a linear gradient as a value QML can bind to (rotation in degrees, stops as a list
// of {position, color} maps, ready for a Gradient's GradientStop entries).
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QVariantList>

namespace Tavlo::Util {

class GradientFill
{
    Q_GADGET
    Q_PROPERTY(double rotation MEMBER rotation)
    Q_PROPERTY(QVariantList stops READ StopList)
public:
    struct Stop
    {
        double position = 0; // 0 at the start, 1 at the end
        QColor color;
        bool operator==(const Stop&) const = default;
    };

    double rotation = 0; // 90: from top to bottom
    QList<Stop> Stops;

    QVariantList StopList() const;
    bool operator==(const GradientFill&) const = default;
};

} // namespace Tavlo::Util

Q_DECLARE_METATYPE(Tavlo::Util::GradientFill)
