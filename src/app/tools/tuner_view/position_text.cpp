/*
 * Formats a step count and names its unit; codes other than 0 and 1 mean steps in both functions.
 */
#include "app/tools/tuner_view/position_text.h"
#include "common/format.h"

QString PositionText(int32_t Steps, TIndic Ind, double MmPerStep)
{
    // 400 steps of 0.0125 mm give "5.000" mm or "0.1969" inch.
    const double mm = Steps * MmPerStep;
    switch (Ind) {
    case 0: return Format("%0.3f", {mm});
    case 1: return Format("%0.4f", {mm / 25.4});
    default: return QString::number(Steps);
    }
}

QString IndicName(TIndic Ind)
{
    switch (Ind) {
    case 0: return QStringLiteral("mm");
    case 1: return QStringLiteral("inch");
    default: return QStringLiteral("Steps");
    }
}
