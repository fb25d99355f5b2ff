/*
 * Turns reflection magnitudes, powers and the error byte into the fixed-width texts that the
 * results windows display. The functions keep no state: the unit number selects the conversion and
 * the format. A power text comes back with its unit, because scaled watts choose their prefix from
 * the size of the value.
 */
#include "app/tools/results_window/result_texts.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "common/physics.h"
#include "common/quantity_texts.h"
#include "common/string_conversion.h"
#include <cmath>

QString RunitLabel(TRunit U)
{
    static const char* const labels[RunitCount] = {"Mag", "dB", "SWR", "%", "mU"};
    // A number outside the table falls back to entry 0, as the default case of RflValueText does,
    // so label and figure still agree.
    return QString::fromLatin1(labels[U >= 0 && U < RunitCount ? U : 0]);
}

QString RflValueText(double X, TRunit U)
{
    switch (U) {
    case 1: return DbToStr(MagToDb(X));
    case 2: return VswrToStr(MagToVswr(X));
    // A magnitude of 0.5 reads 50.00 here and 500.0 in mU.
    case 3: return Format("%7.2f", {100 * X});
    case 4: return Format("%7.1f", {1000 * X});
    default: return Format("%7.3f", {X});
    }
}

namespace {
// Scaled watts: four significant digits in "%7.3f" with the trailing zeros of
// the last two places shown as spaces, so that the figures keep their width.
TPowerText ScaledWatts(double P)
{
    struct Step { double Lo; double Factor; const char* Unit; };
    static const Step steps[] = {{1e6, 1e-6, "MW"}, {1e3, 1e-3, "kW"}, {1, 1, "W"},
                                 {1e-3, 1e3, "mW"}, {1e-6, 1e6, "uW"}, {1e-9, 1e9, "nW"}};
    // The step is chosen by absolute value, so a negative power is scaled like a positive one and
    // keeps its sign.
    const double a = std::fabs(P);
    if (a >= 1e9) return {InfStr(), QStringLiteral("  ")};
    for (const Step& s : steps) {
        if (a < s.Lo) continue;
        // For example 0.0123456 W meets the 1e-3 step, becomes 12.3456 and is shown as 12.35 mW
        // with one blank behind it; 5 W is shown as 5.0 with two.
        QString t = Format("%7.3f", {RoundSig(4, P * s.Factor, 0)});
        if (t.endsWith(QLatin1String("00"))) t.replace(t.size() - 2, 2, QStringLiteral("  "));
        else if (t.endsWith(QLatin1Char('0'))) t.replace(t.size() - 1, 1, QStringLiteral(" "));
        return {t, QString::fromLatin1(s.Unit)};
    }
    // Reached below 1e-9 W, zero included.
    return {QStringLiteral("  0.0"), QStringLiteral("nW")};
}

const char* const PunitNames[PunitCount] = {"W", "dBm", "dBW", "dBkW", "dB", "%"};
} // namespace

TPowerText PowerValueText(TPunit U, double P, double Pi)
{
    const QString unit = QString::fromLatin1(PunitNames[U >= 0 && U < PunitCount ? U : 0]);
    switch (U) {
    case 1: return {PowToDbStr(1000 * P), unit};
    case 2: return {PowToDbStr(P), unit};
    case 3: return {PowToDbStr(P / 1000), unit};
    // The ratio has no meaning without incident power, so a zero Pi yields the word Error instead
    // of a division by zero.
    case 4: return {Pi == 0 ? QStringLiteral("Error") : PowToDbStr(P / Pi), unit};
    case 5: return {Pi == 0 ? QStringLiteral("Error") : Format("%7.1f", {100 * P / Pi}), unit};
    default: return ScaledWatts(P);
    }
}

TPowerText PowerNoDataText(TPunit U)
{
    return {QStringLiteral("  "), QString::fromLatin1(PunitNames[U >= 0 && U < PunitCount ? U : 0])};
}

QString ErrByteText(uint8_t ErrByte)
{
    return Format("%3.3d=%s", {int32_t(ErrByte), WordToBin(ErrByte)});
}
