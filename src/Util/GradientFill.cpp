/*
 * Turns the gradient's stops, in their stored order, into the list of maps that QML reads as
 * "stops".
 */
#include "GradientFill.h"

#include <QVariantMap>

namespace Tavlo::Util {

QVariantList GradientFill::StopList() const
{
    QVariantList list;
    list.reserve(Stops.size());
    for (const Stop& stop : Stops)
        list.append(
            QVariantMap{{QStringLiteral("position"), stop.position}, {QStringLiteral("color"), stop.color}});
    return list;
}

} // namespace Tavlo::Util
