#pragma once
// ColorCalculator: colour helpers for the looks (a three-stop gradient from one colour, "#RRGGBB").
// Colours are 0xRRGGBB; bits above 23 are ignored where a colour is mixed.
#include "GradientFill.h"

#include <QString>
#include <QtGlobal>

namespace Tavlo::Util {

class ColorCalculator
{
public:
    // Top to bottom (rotation 90), fully opaque: at 0 half-way from white to the colour, at 0.5 the
    // colour, at 1 nine tenths of the way from black. 0x728BA9 gives 0xB8C5D4, 0x728BA9, 0x667D98.
    static GradientFill GetGradients(quint32 colour);
    // "#" and six upper-case hex digits; "" above 0xFFFFFF.
    static QString ColorUIntToHexSting(quint32 colour);

protected:
    // Per channel from + (to - from) * share, cut towards zero and kept within 0..255 (a share
    // outside 0..1 must not spill into the next channel; NaN counts as 0).
    static quint32 fadeHex(quint32 from, quint32 to, double share);
};

} // namespace Tavlo::Util
