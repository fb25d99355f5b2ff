/*
 * Turns device, tuner, motor and autotune records into rows of label and value text. The device
 * and tuner tables share one template for their identity rows, to which the device table adds its
 * peak power. Row order matters: MaxStepsRow, MaxMagRow and AutotuneRowCount in the header must
 * match the lists built here.
 */
#include "app/tools/sys_info/sys_info_tables.h"
#include "common/constants.h"
#include "common/format.h"
#include "common/frequency.h"
#include "common/quantity_texts.h"
#include "common/string_conversion.h"
#include <numbers>

QString PeakPowToStr(double W) { return W > 0 ? WattsToStr(W) : QStringLiteral("Unknown"); }

QString WaveguideText(int32_t WgA_um, int32_t WgB_um, bool IsCoax)
{
    // Micrometres become millimetres; dividing by 1000.0 keeps the fraction, so 86360 gives 86.36.
    const QString a = FloatToStr3(WgA_um / 1000.0), b = FloatToStr3(WgB_um / 1000.0);
    if (IsCoax) return QStringLiteral("Coaxial ") + b + QStringLiteral(" mm/") + a + QStringLiteral(" mm");
    return a + QStringLiteral(" mm x ") + b + QStringLiteral(" mm");
}

namespace {

// R can be any record with these field names. IsCoax is a parameter because DeviceRows takes it
// from its own record, while TunerRows is given the device's.
template <class R> TInfoRows IdentityRows(const R& P, bool IsCoax)
{
    return {
        {QStringLiteral("Name"), P.Nickname},
        {QStringLiteral("Model"), P.MdlNme},
        {QStringLiteral("Manufacturer"), P.Manuf},
        {QStringLiteral("   Internal model"), Format("%s V%d.%d", {P.IntMdl, int32_t(P.ModelNo), int32_t(P.ModifNo)})},
        {QStringLiteral("   Serial No"), QString::number(P.SerNum)},
        {QStringLiteral("Waveguide"), WaveguideText(P.WgA_um, P.WgB_um, IsCoax)},
        {QStringLiteral("Nominal frequency"), FreLongToStr(HzToFreLong(double(P.FnominKHz) * 1000), true)},
    };
}

} // namespace

TInfoRows DeviceRows(const TFixPar& P, double PowMax)
{
    TInfoRows r = IdentityRows(P, P.IsCoax != 0);
    r.emplace_back(QStringLiteral("Peak power"), PeakPowToStr(PowMax));
    return r;
}

TInfoRows TunerRows(const TTunBasicPar& B, bool DeviceIsCoax) { return IdentityRows(B, DeviceIsCoax); }

// Travel time is steps divided by the pull-in rate: 5000 steps at 1000 Hz give "5000 ms". The test
// for a positive rate also prevents a division by zero.
TInfoRows MotorRows(const TTunSendPar& T)
{
    // A motor record without a pull-in rate has no travel time.
    const QString travelTime = T.M_InRate > 0 ? Format("%0.0f ms", {double(T.M_MaxSteps) * 1000.0 / T.M_InRate})
                                              : QStringLiteral("Unknown");
    return {
        {QStringLiteral("Step size"), Format("%0.3f mm", {T.M_MmPerStep})},
        {QStringLiteral("Max steps / Travel"),
         Format("%d / %s mm", {int32_t(T.M_MaxSteps), FloatToStr3(T.M_MaxSteps * T.M_MmPerStep)})},
        {QStringLiteral("Pull-in rate"), Format("%d Hz", {int32_t(T.M_InRate)})},
        {QStringLiteral("Pull-out rate"), Format("%d Hz", {int32_t(T.M_OutRate)})},
        {QStringLiteral("Full travel time"), travelTime},
    };
}

TInfoRows AutotuneRows(const TAutoTun& A, const TSearchStp& S, int32_t MaxMag_mU)
{
    // Degrees become an arc on the unit circle in thousandths: 10 degrees are 174.5, shown as "10
    // (175 mU)".
    const double hystMu = S.HystDg * 1000.0 * std::numbers::pi / 180.0;
    // The pause is held in units of 10 ms, so 25 shows as 250. A new row above the maximum
    // magnitude would shift it away from MaxMagRow.
    return {
        {QStringLiteral("Target [milliunits]"), Format("%d", {int32_t(A.Targ_mU)})},
        {QStringLiteral("Tolerance [milliunits]"), Format("%d", {int32_t(A.Toler_mU)})},
        {QStringLiteral("Tuning pause [ms]"), QString::number(int32_t(A.Pause_10ms) * 10)},
        {QStringLiteral("Smoothing count"), QString::number(A.Smooth)},
        {QStringLiteral("Wait if RF power is low"), NoYesS[A.WaitRF ? 1 : 0]},
        {QStringLiteral("Tuning delay (0..31)"), QString::number(A.Delay5b)},
        {QStringLiteral("Hysteresis (degrees)"), Format("%d  (%0.0f mU)", {int32_t(S.HystDg), hystMu})},
        {QStringLiteral("Max tune Mag [milliunits]"),
         MaxMag_mU > 0 ? QString::number(MaxMag_mU) : QStringLiteral("Unknown")},
        {QStringLiteral("[Defaults...]"), QString()},
    };
}
