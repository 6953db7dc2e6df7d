#include "GeoListButtonControl.h"

#include "BL/AppStringTableManager.h"
#include "Util/NumberText.h"

#include <cmath>

namespace Tavlo::Viewer {

namespace {
// Half up at `decimals` places. A tiny allowance keeps decimal halves such as 2.35 (stored a hair
// off) going up, as they read.
double RoundHalfUp(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::floor(value * f + 0.5 + 1e-9) / f;
}
} // namespace

GeoListButtonControl::GeoListButtonControl(QQuickItem* parent) : MenuButtonControl(parent)
{
}

QString GeoListButtonControl::DistanceText(const QString& distanceKm)
{
    const double d = Util::NumberText::Parse(distanceKm);
    if (!std::isfinite(d) || d < 0) return {};
    if (d < 0.9995)
        return QStringLiteral(" (") + Util::NumberText::Format(std::floor(d * 1000 + 0.5 + 1e-6)) +
               QStringLiteral(" m)");
    const double km = d < 10 ? RoundHalfUp(d, 1) : RoundHalfUp(d, 0);
    // The decimal separator of the content's language: "(1,6 km)" in German.
    return QStringLiteral(" (") + BL::AppStringTableManager::Instance().FormatNumber(km) +
           QStringLiteral(" km)");
}

void GeoListButtonControl::InitializeControl()
{
    MenuButtonControl::InitializeControl();
    const Util::XmlElement& element = ContentElement();
    _Info = element.HasAttribute("distance") ? DistanceText(element.Attribute("distance")) : QString();
    emit infoChanged();
}

void GeoListButtonControl::ButtonClick()
{
    if (IContentEventHandler* handler = ContentEventHandler())
        handler->ContentSelected(TargetContentId(), {});
}

} // namespace Tavlo::Viewer
