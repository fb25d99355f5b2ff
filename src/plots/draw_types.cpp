/*
 * Names the pen styles by ordinal and maps stored numbers to valid styles, with solid as fallback.
 */
#include "plots/draw_types.h"

const std::array<QString, 9> PenStyleNames = {
    "Solid", "Dashed", "Dotted", "DashDot", "DashDotDot", "None", "InsideFrame", "UserStyle", "Alternate"};

TPenStyle PenStyleOf(int32_t N)
{
    return (N >= 1 && N <= 5) ? TPenStyle(N) : psSolid;
}

TBrushStyle BrushStyleOf(int32_t N)
{
    return N == 1 ? bsClear : bsSolid;
}
