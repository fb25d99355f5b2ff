/*
 * Builds the TAB-separated headers and value lines of saved results and logs. MeasLine fills the
 * nine columns named by MeasColumns, and TunToString those named by TunHeader, so names and values
 * must change together, and header and line need the same is_mm. MeasToString does not add the
 * tuner part; TunToString starts with TAB so that it can follow directly.
 */
#include "device/measurement_texts.h"
#include "common/format.h"
#include "device/tuner_state.h"

namespace {
const char* const MeasColumns = "f_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg";
}

QString TunHeader(bool is_mm)
{
    return is_mm ? QStringLiteral("\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2")
                 : QStringLiteral("\tSteps1\tSteps2\tSteps3\tMS1\tMS2");
}

QString SaveTxtHeader(bool is_mm)
{
    return QStringLiteral("No\t") + QLatin1String(MeasColumns) + TunHeader(is_mm);
}

QString LogHeader(bool is_mm)
{
    return QStringLiteral("No\tTime_s\t") + QLatin1String(MeasColumns) + TunHeader(is_mm) +
           QStringLiteral("\tWinTime");
}

QString MeasLine(const TZresults& r)
{
    // FreD is divided down to MHz, so 2450000000 prints as 2450.000; the powers are divided by
    // 1000 for the kW columns.
    return Format("%1.3f\t%1.4f\t%1.3f\t%1.5e\t%1.5e\t%1.1f\t%d",
                  {r.FreD / 1e6, r.Mag_m, r.Pha_m, r.Pinc / 1000, r.Prfl / 1000, r.Temp,
                   int32_t(r.ErrByte)}) +
           Format("\t%1.4f\t%1.3f", {r.Mag_z, r.Pha_z});
}

QString MeasToString(int32_t index, const TZresults& r)
{
    if (!r.je_zm) return QString();
    return Format("%d\t%s", {index, MeasLine(r)});
}

QString MeasToString(int32_t index, double time_s, const TZresults& r)
{
    if (!r.je_zm) return QString();
    return Format("%d\t%1.3f\t%s", {index, time_s, MeasLine(r)});
}

QString TunToString(bool is_mm)
{
    QString s;
    if (is_mm) {
        const double k = TunSendPar.M_MmPerStep;
        s = Format("\t%1.3f\t%1.3f\t%1.3f", {StubPos[1] * k, StubPos[2] * k, StubPos[3] * k});
    } else {
        s = Format("\t%d\t%d\t%d", {int32_t(StubPos[1]), int32_t(StubPos[2]), int32_t(StubPos[3])});
    }
    return s + Format("\t%d\t%d", {int32_t(MS1), int32_t(MS2)});
}
