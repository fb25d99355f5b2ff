/*
 * Turns times, lengths, powers, decibels and VSWR into display texts, and checks numbers typed
 * into edit fields. The formatters pick a unit by magnitude and use fixed texts or signs for
 * values out of range. The two edit checks parse the text, let CheckValue limit it or fall back to
 * the default, then write the accepted value back into the field. Corrections are collected line
 * by line in Msgs through AddMsgLine.
 */
#include "common/quantity_texts.h"

#include "common/format.h"
#include "common/math_helpers.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/string_conversion.h"

#include <cmath>
#include <cstdlib>

void TimeUsToParts(int32_t Us, int32_t Digits, QString& Num, QString& UnitText, int32_t& UnitIdx)
{
    // Widened first, because the magnitude of INT32_MIN does not fit in 32 bits.
    const int64_t a = std::llabs(int64_t(Us));
    double divisor;
    if (a < 1000) { UnitText = QStringLiteral("us"); UnitIdx = 0; divisor = 1; }
    else if (a < 1000000) { UnitText = QStringLiteral("ms"); UnitIdx = 1; divisor = 1000; }
    else { UnitText = QStringLiteral("s"); UnitIdx = 2; divisor = 1000000; }
    // The unit is chosen before rounding: 1234567 with 3 digits gives 1.23 s, but 999999 gives
    // 1000 ms, not 1 s.
    Num = FloatToStrGeneral(RoundSig(Clamp(1, Digits, 16), double(Us) / divisor, 0));
}

QString TimeUsToStr(int32_t Us, int32_t Digits)
{
    QString num, unit;
    int32_t idx = 0;
    TimeUsToParts(Us, Digits, num, unit, idx);
    return Format("%s %s", {num, unit});
}

QString MetersToStr(double X)
{
    const double a = std::fabs(X);
    // Handled first: NaN fails both comparisons below and would end up in kilometres.
    if (!std::isfinite(X)) return FloatToStr3(X) + QStringLiteral(" m");
    if (a < 1) return FloatToStr3(X * 1000) + QStringLiteral(" mm");
    if (a < 1000) return FloatToStr3(X) + QStringLiteral(" m");
    return FloatToStr3(X / 1000) + QStringLiteral(" km");
}

QString WattsToStr(double W)
{
    if (std::isnan(W)) return QStringLiteral("NAN W");
    const double a = std::fabs(W);
    if (a > 1e9) return QStringLiteral("More than 1 GW");
    // Zero ends here too, so the scaling below works on magnitudes from 1e-9 to 1e9.
    if (a < 1e-9) return QStringLiteral("Less than 1 nW");
    double f;
    const char* unit;
    if (a >= 1e6) { f = 1e6; unit = " MW"; }
    else if (a >= 1e3) { f = 1e3; unit = " kW"; }
    else if (a >= 1) { f = 1; unit = " W"; }
    else if (a >= 1e-3) { f = 1e-3; unit = " mW"; }
    else if (a >= 1e-6) { f = 1e-6; unit = " uW"; }
    else { f = 1e-9; unit = " nW"; }
    const double v = W / f;
    // The threshold is a small fraction of v itself, so it never rounds v to zero; the sign is
    // kept, and -2500 W becomes -2.5 kW.
    return FloatToStrGeneral(RoundSig(4, v, v * 1e-5)) + QLatin1StringView(unit);
}

QString InfStr() { return QStringLiteral("\u221E"); }
QString MinusInfStr() { return QStringLiteral("-\u221E"); }

namespace {
// Format("%7.2f") for finite decibels; the infinities as their signs.
QString Db7(double X)
{
    if (std::isinf(X)) return X > 0 ? InfStr() : MinusInfStr();
    return Format("%7.2f", {X});
}
} // namespace

QString PowToDbStr(double X)
{
    const double a = std::fabs(X);
    if (a >= 1e16) return InfStr();
    // 1e-16 corresponds to -160 dB, the same floor that DbToStr uses.
    if (a <= 1e-16) return MinusInfStr();
    return Db7(PowToDb(X));
}

QString DbToStr(double X)
{
    if (X <= -160) return MinusInfStr();
    return Db7(X);
}

QString VswrToStr(double X)
{
    if (X >= 9999) return InfStr();
    return Db7(X);
}

void AddMsgLine(const QString& Line, QString& Msgs)
{
    // An empty line adds nothing, not even a separator.
    if (Line.isEmpty()) return;
    if (Msgs.isEmpty()) Msgs = Line;
    else Msgs += QStringLiteral("\n\r") + Line;
}

namespace {
// Shared body of the edit checks: X (already in the unit of Lo..Hi) or not read.
bool CheckValue(bool Read, double X, const QString& Typed, const QString& Name, int32_t Lo,
                int32_t Hi, int32_t Default, int32_t& Value, QString& Msgs)
{
    bool corrected;
    if (Read) {
        Value = int32_t(Round(ClampD(Lo, X, Hi)));
        // Tests the unrounded X: with Hi = 100, an entry of 100.4 is reported as corrected
        // although it would round to 100 anyway.
        corrected = X < Lo || X > Hi;
    } else {
        Value = Default;
        corrected = true;
    }
    if (corrected) AddMsgLine(Format(" - %s (%s)", {Name, Typed}), Msgs);
    return corrected;
}
} // namespace

bool CheckEditInt(QString& EditText, const QString& Name, int32_t Lo, int32_t Hi, int32_t Default,
                  int32_t& Value, QString& Msgs)
{
    double x = 0;
    const bool read = TryStrToFloatProgram(EditText, x);
    // Must run before EditText is overwritten, since the message quotes what was typed.
    const bool corrected = CheckValue(read, x, EditText, Name, Lo, Hi, Default, Value, Msgs);
    EditText = QString::number(Value);
    return corrected;
}

bool CheckEditTimeUs(QString& EditText, const QString& Name, int32_t& UnitIdx, int32_t Lo,
                     int32_t Hi, int32_t Default, int32_t Digits, int32_t& Value, QString& Msgs)
{
    double x = 0;
    const bool read = TryStrToFloatProgram(EditText, x);
    // UnitIdx comes in as the unit of the typed number and goes out as the unit of the new text.
    // If the limits allow it, "1500" with index 1 is 1500000 us and comes back as 1.5 with index
    // 2, given at least 2 digits.
    const double factor = UnitIdx == 1 ? 1e3 : (UnitIdx == 2 ? 1e6 : 1.0);
    const bool corrected =
        CheckValue(read, x * factor, EditText, Name, Lo, Hi, Default, Value, Msgs);
    QString unit;
    // The unit text is discarded; the caller learns of a changed unit through UnitIdx alone.
    TimeUsToParts(Value, Digits, EditText, unit, UnitIdx);
    return corrected;
}
