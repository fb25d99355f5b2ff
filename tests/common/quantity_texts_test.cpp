/*
 * Checks the texts made from frequencies, times, lengths, powers, decibels and VSWR, and the
 * reading of typed numbers back into limited integers. Most tests walk a table and stream the
 * input after the expectation, so that a failure names its row. Many of the number texts follow a
 * program-wide decimal separator; ScopedDecimalSeparator changes it until the end of the scope
 * that holds it, and the rows before it count on '.'.
 */
#include "common/format.h"
#include "common/frequency.h"
#include "common/quantity_texts.h"
#include "support/qstring_printer.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(Frequency, FreLongToStrPicksTheUnit)
{
    // The integer counts tens of hertz: 245000000 is 2450000000 Hz and reads 2.45 GHz. The unit
    // changes at each thousand of hertz, so 99 (990 Hz) stays in Hz while 100 becomes 1 kHz.
    struct { int32_t f; bool space; const char* want; } cases[] = {
        {245000000, true, "2.45 GHz"}, {100, true, "1 kHz"}, {0, true, "0 Hz"},
        {12345678, true, "123.45678 MHz"}, {99, false, "990Hz"}, {100000, true, "1 MHz"},
        {INT32_MAX, true, "21.47483647 GHz"},   // beyond 2^31 Hz
        {-10, true, "-100 Hz"},                 // the sign is no digit
        {-245000000, false, "-2.45GHz"}, {INT32_MIN, true, "-21.47483648 GHz"},
    };
    for (auto& c : cases) EXPECT_EQ(FreLongToStr(c.f, c.space), QString(c.want)) << c.f;
}

TEST(Frequency, HzToStrHasNoScale)
{
    // Here the integer is plain hertz. 1000001 must keep all its digits as 1.000001 MHz, so the
    // text is not rounded.
    struct { int32_t hz; bool space; const char* want; } cases[] = {
        {999, false, "999Hz"}, {1000, true, "1 kHz"}, {1500, true, "1.5 kHz"},
        {100000, true, "100 kHz"}, {1000000000, true, "1 GHz"}, {1000001, true, "1.000001 MHz"},
        {-1500, true, "-1.5 kHz"},
    };
    for (auto& c : cases) EXPECT_EQ(HzToStr(c.hz, c.space), QString(c.want)) << c.hz;
    // The digits go in through num, which comes back as the scaled number. As a string the value
    // may exceed int32_t, as 2450000000 does.
    QString num = "2450000000", unit;
    FreDigitsToText(num, unit);
    EXPECT_EQ(num, QString("2.45"));
    EXPECT_EQ(unit, QString("GHz"));
}

TEST(Frequency, HzToFreLongRoundsHalfToEvenAndLimits)
{
    // 15 Hz is 1.5 steps and goes to 2, 25 Hz is 2.5 and also goes to 2, 35 Hz is 3.5 and goes to
    // 4. The limits are symmetric, so the lowest result is -2147483647 and not INT32_MIN; NAN
    // gives 0.
    struct { double hz; int32_t want; } cases[] = {
        {2.45e9, 245000000}, {15, 2}, {25, 2}, {35, 4}, {-25, -2},
        {1e12, 2147483647}, {-1e12, -2147483647}, {NAN, 0}, {INFINITY, 2147483647},
    };
    for (auto& c : cases) EXPECT_EQ(HzToFreLong(c.hz), c.want) << c.hz;
    EXPECT_DOUBLE_EQ(FreLongToHz(245000000), 2.45e9);
    // Ten times INT32_MAX does not fit 32 bits, so the multiplication has to be done in double.
    EXPECT_DOUBLE_EQ(FreLongToHz(INT32_MAX), 21474836470.0);
}

TEST(QuantityTexts, TimeUsChoosesUnitBeforeRounding)
{
    // The digits are significant ones, so INT32_MIN with 3 of them gives -2150 s. 999 us rounds to
    // 1000 with 2 digits but keeps its unit, because the unit was picked from the unrounded value.
    struct { int32_t us, digits; const char* want; int32_t idx; } cases[] = {
        {20000, 3, "20 ms", 1}, {999, 2, "1000 us", 0}, {1500000, 3, "1.5 s", 2},
        {0, 3, "0 us", 0}, {-2500, 2, "-2.5 ms", 1}, {1234, 0, "1 ms", 1},  // Digits raised to 1
        {1234567, 40, "1.234567 s", 2}, {INT32_MIN, 3, "-2150 s", 2},
    };
    for (auto& c : cases) {
        EXPECT_EQ(TimeUsToStr(c.us, c.digits), QString(c.want)) << c.us;
        QString num, unit;
        // No row expects -1, so an index left unwritten fails.
        int32_t idx = -1;
        TimeUsToParts(c.us, c.digits, num, unit, idx);
        EXPECT_EQ(idx, c.idx) << c.us;
    }
    ScopedDecimalSeparator comma(QChar(u','));
    EXPECT_EQ(TimeUsToStr(1500, 3), QString("1,5 ms"));
}

TEST(QuantityTexts, MetersAndWatts)
{
    // Anything under one metre is told in millimetres, zero included, and the size decides without
    // the sign: -0.5 gives -500 mm.
    struct { double x; const char* want; } meters[] = {
        {0.5, "500 mm"}, {12.5, "12.5 m"}, {2500, "2.5 km"}, {0.0123, "12.3 mm"},
        {-0.5, "-500 mm"}, {0, "0 mm"}, {NAN, "NAN m"},
    };
    for (auto& c : meters) EXPECT_EQ(MetersToStr(c.x), QString(c.want)) << c.x;
    // The upper limit itself is still a number: 1e9 reads 1000 MW and only more than that turns
    // into words. Negative powers keep their prefix, so -1500 is not taken for less than 1 nW.
    struct { double w; const char* want; } watts[] = {
        {1500, "1.5 kW"}, {0.0123456, "12.35 mW"}, {2e9, "More than 1 GW"},
        {0, "Less than 1 nW"}, {1, "1 W"}, {5e-9, "5 nW"}, {2.5e6, "2.5 MW"},
        {3e-6, "3 uW"}, {-1500, "-1.5 kW"}, {1e9, "1000 MW"}, {NAN, "NAN W"},
        {INFINITY, "More than 1 GW"},
    };
    for (auto& c : watts) EXPECT_EQ(WattsToStr(c.w), QString(c.want)) << c.w;
}

TEST(QuantityTexts, DecibelAndVswrTexts)
{
    const QString inf = QString::fromUtf8("∞"), minf = QString::fromUtf8("-∞");
    EXPECT_EQ(InfStr(), inf);
    EXPECT_EQ(MinusInfStr(), minf);
    // Numbers and NAN fill seven characters, the infinity signs are not padded. The limits belong
    // to the signs: -160 dB is already minus infinity while -159.99 is still digits, and a power
    // of 1e16 is 160 dB and so infinite. For VSWR the sign starts at 9999.
    struct { QString (*fn)(double); double x; QString want; } cases[] = {
        {PowToDbStr, 100, "  20.00"}, {PowToDbStr, 1e16, inf}, {PowToDbStr, 1e-16, minf},
        {PowToDbStr, 0, minf}, {PowToDbStr, 0.5, "  -3.01"},
        {PowToDbStr, -100, minf},          // no "-INF" text for a negative power
        {DbToStr, -160, minf}, {DbToStr, -159.99, "-159.99"}, {DbToStr, 3.14159, "   3.14"},
        {DbToStr, INFINITY, inf}, {DbToStr, NAN, "    NAN"},
        {VswrToStr, 1.5, "   1.50"}, {VswrToStr, 9999, inf}, {VswrToStr, 9998.5, "9998.50"},
    };
    for (auto& c : cases) EXPECT_EQ(c.fn(c.x), c.want) << c.x;
    ScopedDecimalSeparator comma(QChar(u','));
    EXPECT_EQ(VswrToStr(1.5), QString("   1,50"));
}

TEST(QuantityTexts, AddMsgLineJoinsWithLfCr)
{
    QString msgs;
    AddMsgLine("", msgs);
    EXPECT_TRUE(msgs.isEmpty());
    AddMsgLine("a", msgs);
    // An empty line between two others must leave no trace, not even a separator.
    AddMsgLine("", msgs);
    AddMsgLine("b", msgs);
    EXPECT_EQ(msgs, QString("a\n\rb"));
}

TEST(QuantityTexts, CheckEditIntCorrectsAndReports)
{
    // The limits are 0 and 100 and the default is 7. Unreadable text gives the default, a number
    // outside gives the nearer limit, and both count as corrected. Rounding 12.5 to 12 or trimming
    // blanks rewrites the field without counting as a correction.
    struct { const char* typed; int32_t value; bool corrected; const char* shown; } cases[] = {
        {"12,5", 7, true, "7"},      // the comma does not read with '.' as separator
        {"50", 50, false, "50"},     {" 50 ", 50, false, "50"},
        {"150", 100, true, "100"},   {"-5", 0, true, "0"},
        {"12.5", 12, false, "12"},   // half to even
        {"13.5", 14, false, "14"},   {"", 7, true, "7"},   {"1e2", 100, false, "100"},
    };
    for (auto& c : cases) {
        QString text = c.typed, msgs;
        int32_t value = -1;
        EXPECT_EQ(CheckEditInt(text, "Count", 0, 100, 7, value, msgs), c.corrected) << c.typed;
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(text, QString(c.shown)) << c.typed;
        // The message quotes what was typed, not the corrected text, for example " - Count (150)".
        EXPECT_EQ(msgs, c.corrected ? QString(" - Count (%1)").arg(c.typed) : QString()) << c.typed;
    }
}

TEST(QuantityTexts, CheckEditIntCollectsLinesAndFollowsSeparator)
{
    ScopedDecimalSeparator comma(QChar(u','));
    // One msgs string passes through all three calls, so each correction adds its line and the
    // accepted field adds none.
    QString msgs, a = "12,5", b = "12.5", c = "x";
    int32_t va = 0, vb = 0, vc = 0;
    EXPECT_FALSE(CheckEditInt(a, "A", 0, 100, 7, va, msgs));
    EXPECT_EQ(va, 12);
    EXPECT_TRUE(CheckEditInt(b, "B", 0, 100, 7, vb, msgs));
    EXPECT_TRUE(CheckEditInt(c, "C", 0, 100, 8, vc, msgs));
    EXPECT_EQ(vb, 7);
    EXPECT_EQ(vc, 8);
    EXPECT_EQ(msgs, QString(" - B (12.5)\n\r - C (x)"));
}

TEST(QuantityTexts, CheckEditTimeUsReexpressesInBestUnit)
{
    // The unit index goes in as the chosen unit and comes out as the one that fits the result: 0
    // is us, 1 is ms, 2 is s. So "0.5" with index 2 is 500000 us and comes back as "500" with
    // index 1.
    struct { const char* typed; int32_t unitIn; int32_t value; bool corrected; const char* shown; int32_t unitOut; } cases[] = {
        {"20", 1, 20000, false, "20", 1},
        {"2000", 1, 1000000, true, "1", 2},   // clamped to Hi, shown in s
        {"0.5", 2, 500000, false, "500", 1},
        {"abc", 1, 100, true, "100", 0},      // default, in us
        {"1500", 0, 1500, false, "1.5", 1},
        {"7", -1, 7, false, "7", 0},          // no unit chosen: us
    };
    for (auto& c : cases) {
        QString text = c.typed, msgs;
        int32_t unit = c.unitIn, value = -1;
        EXPECT_EQ(CheckEditTimeUs(text, "T", unit, 0, 1000000, 100, 3, value, msgs), c.corrected)
            << c.typed;
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(text, QString(c.shown)) << c.typed;
        EXPECT_EQ(unit, c.unitOut) << c.typed;
        EXPECT_EQ(msgs.isEmpty(), !c.corrected) << c.typed;
    }
}
