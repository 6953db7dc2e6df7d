/*
 * Derives a gradient from one colour by mixing it with white and black channel by channel, and
 * formats colours as hex text.
 */
#include "ColorCalculator.h"

#include <algorithm>
#include <cmath>

namespace Tavlo::Util {

GradientFill ColorCalculator::GetGradients(quint32 colour)
{
    GradientFill fill;
    fill.rotation = 90;
    fill.Stops = {{0.0, QColor::fromRgb(fadeHex(0xFFFFFF, colour, 0.5))},
                  {0.5, QColor::fromRgb(colour & 0xFFFFFF)},
                  {1.0, QColor::fromRgb(fadeHex(0x000000, colour, 0.9))}};
    return fill;
}

QString ColorCalculator::ColorUIntToHexSting(quint32 colour)
{
    if (colour > 0xFFFFFF) return QStringLiteral("");
    return u'#' + QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0')).toUpper();
}

quint32 ColorCalculator::fadeHex(quint32 from, quint32 to, double share)
{
    // std::clamp would pass NaN on to the integer cast, which is undefined for it.
    if (std::isnan(share)) share = 0;
    quint32 result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        // Red of 0x728BA9 from white at 0.5: 255 + (114 - 255) * 0.5 = 184.5, cut to 184, or 0xB8.
        const double mixed = std::trunc(a + (b - a) * share);
        result |= quint32(std::clamp(mixed, 0.0, 255.0)) << shift;
    }
    return result;
}

} // namespace Tavlo::Util
