// The value texts of the results windows, unit by unit.
#include "app/tools/results_window/result_texts.h"
#include "app/tools/results_window/results_window.h"
#include "common/format.h"
#include <gtest/gtest.h>

namespace {
// Checks the text functions of the results windows against tables of value, unit and expected
// text, without making a window. Q turns the UTF-8 literals, some of which hold the infinity sign,
// into QString. The comparison is exact, so the padding spaces in the tables are part of the
// expected result.
QString Q(const char* S) { return QString::fromUtf8(S); }

TEST(ResultTexts, ReflectionInEveryUnit)
{
    struct Case { double X; TRunit U; const char* Text; const char* Label; };
    // For 0.5 the units give 20·log10(0.5) = -6.02, (1 + 0.5) / (1 - 0.5) = 3.00, 50 and 500. The
    // edges are 0.0 in dB, whose logarithm has no finite value, and 1.0 in SWR, where the divisor
    // becomes zero.
    const Case cases[] = {
        {0.5, 0, "  0.500", "Mag"},   {0.5, 1, "  -6.02", "dB"},    {0.5, 2, "   3.00", "SWR"},
        {0.5, 3, "  50.00", "%"},     {0.5, 4, "  500.0", "mU"},    {0.0, 1, "-∞", "dB"},
        {1.0, 2, "∞", "SWR"},         {0.0123, 4, "   12.3", "mU"}, {1.0, 1, "   0.00", "dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << " unit " << c.U);
        EXPECT_EQ(TZeResForm::ConvertToStr(c.X, c.U), Q(c.Text));
        EXPECT_EQ(RunitLabel(c.U), Q(c.Label));
    }
}

TEST(ResultTexts, ReflectionUsesTheProgramSeparator)
{
    ScopedDecimalSeparator comma(QLatin1Char(','));
    EXPECT_EQ(TZeResForm::ConvertToStr(0.5, 0), Q("  0,500"));
}

TEST(ResultTexts, ScaledWattsAcrossTheSteps)
{
    struct Case { double P; const char* Value; const char* Unit; };
    // The prefix is chosen before rounding: 999.96 stays in W and reads 1000.0, while 1000 goes to
    // kW. Trailing zeros after the first decimal become spaces, which keeps the decimal points
    // aligned. From 1e9 on the text is the infinity sign with a blank unit, and 2e-10 reads as
    // zero nW.
    const Case cases[] = {
        {5e9, "∞", "  "},         {1e9, "∞", "  "},          {1e6, "  1.0  ", "MW"},
        {2.5e6, "  2.5  ", "MW"},  {999.96, "1000.0  ", "W"}, {1000, "  1.0  ", "kW"},
        {1.0, "  1.0  ", "W"},     {1.23, "  1.23 ", "W"},    {1.2346, "  1.235", "W"},
        {0.5, "500.0  ", "mW"},    {0.001, "  1.0  ", "mW"},  {2.5e-5, " 25.0  ", "uW"},
        {1e-6, "  1.0  ", "uW"},   {3e-9, "  3.0  ", "nW"},   {1e-9, "  1.0  ", "nW"},
        {2e-10, "  0.0", "nW"},    {0, "  0.0", "nW"},        {-2.5, " -2.5  ", "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P);
        const TPowerText t = PowerValueText(0, c.P, 1);
        EXPECT_EQ(t.Value, Q(c.Value));
        EXPECT_EQ(t.Unit, Q(c.Unit));
    }
}

TEST(ResultTexts, DecibelAndRelativeUnits)
{
    struct Case { TPunit U; double P, Pi; const char* Value; const char* Unit; };
    // Units 4 and 5 relate P to Pi, so 0.5 of 1 is -3.01 dB and a zero Pi gives "Error" with the
    // unit kept. 1e14 W would be 170 dBm but is shown as infinite.
    const Case cases[] = {
        {1, 1.0, 1, "  30.00", "dBm"},   {2, 1.0, 1, "   0.00", "dBW"},  {3, 1.0, 1, " -30.00", "dBkW"},
        {3, 0.0, 1, "-∞", "dBkW"},       {4, 0.5, 1, "  -3.01", "dB"},   {4, 0.5, 0, "Error", "dB"},
        {5, 0.25, 1, "   25.0", "%"},    {5, 0.25, 0, "Error", "%"},     {1, 1e14, 1, "∞", "dBm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.U << " P " << c.P << " Pi " << c.Pi);
        const TPowerText t = PowerValueText(c.U, c.P, c.Pi);
        EXPECT_EQ(t.Value, Q(c.Value));
        EXPECT_EQ(t.Unit, Q(c.Unit));
    }
}

TEST(ResultTexts, NoDataKeepsTheUnitName)
{
    const char* units[] = {"W", "dBm", "dBW", "dBkW", "dB", "%"};
    // The loop runs to PunitCount, so units needs a name for each unit when one is added.
    for (int u = 0; u < PunitCount; ++u) {
        const TPowerText t = PowerNoDataText(u);
        EXPECT_EQ(t.Value, QStringLiteral("  "));
        EXPECT_EQ(t.Unit, Q(units[u]));
    }
}

TEST(ResultTexts, ErrorByte)
{
    // Three decimal digits, then eight bits with the highest first: 5 = 4 + 1 gives 00000101.
    EXPECT_EQ(ErrByteText(5), QStringLiteral("005=00000101"));
    EXPECT_EQ(ErrByteText(0), QStringLiteral("000=00000000"));
    EXPECT_EQ(ErrByteText(255), QStringLiteral("255=11111111"));
}
} // namespace
