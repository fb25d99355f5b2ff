/*
 * Fills a limit line's visibility, value and pen, first with fixed defaults and then from a
 * settings record.
 */
#include "plots/lim_line.h"

void TLimLine::Defaults()
{
    fVisible = false;
    fValue = 0.15;
    LimPen = TPen{clFuchsia, psDot, 1, pmCopy};
}

void TLimLine::Nastav(const TLimData& Lim)
{
    fVisible = Lim.Vi;
    fValue = Lim.V;
    LimPen.Style = PenStyleOf(Lim.St);
    if (LimPen.Style == psClear) LimPen.Style = psDot;   // an invisible limit line would be useless
    LimPen.Width = Lim.Wi;
    LimPen.Color = Lim.Co;
}
