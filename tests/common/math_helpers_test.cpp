/*
 * Pins the helpers for rounding, logarithms, byte sets, little-endian reads, date text and index
 * searches against literal expected results. Table-driven tests walk a local array of cases and
 * stream the input into the failure message, so a broken row names itself. The tests share no
 * fixture or state, so they can run in any order.
 */
#include "common/math_helpers.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(MathHelpers, RoundSigTable)
{
    // Halves go to the even digit: 2.5 at one digit gives 2, while 3.5 gives 4. A magnitude that
    // only equals eps already counts as zero, and a negative eps acts like its positive value, as
    // the two rows with 0.5 show.
    struct { int n; double x, eps, want; } cases[] = {
        {3, 123456, 0, 123000},  {2, 0.0456, 0, 0.046},  {3, 1e-20, 1e-15, 0},
        {1, 2.5, 0, 2},          {1, 3.5, 0, 4},         {2, -0.0456, 0, -0.046},
        {3, 1000, 0, 1000},      {4, 0.5, 0.5, 0},       {4, -0.5, -0.5, 0},
        {4, 999.96, 0, 1000},    {7, 1.234567891, 0, 1.234568}, {3, 0, 0, 0},
        {3, 4.94e-322, 0, 4.94e-322},  // denormal: scaling must not overflow to NaN
        {20, 1.5, 0, 1.5},             // more digits than a double holds
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundSig(c.n, c.x, c.eps), c.want) << c.n << " " << c.x;
}

TEST(MathHelpers, RoundSigAndLog10NonFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(RoundSig(4, NAN, 0)));
    EXPECT_EQ(RoundSig(4, inf, 0), inf);
    EXPECT_EQ(RoundSig(4, -inf, 1e-5), -inf);
    EXPECT_DOUBLE_EQ(Log10D(1000), 3);
    EXPECT_DOUBLE_EQ(Pow10(-2), 0.01);
    // None of these has a finite logarithm. Log10D must still return a finite number, one so low
    // that Pow10 underflows to exactly 0.
    for (double x : {0.0, -1.0, double(NAN), -inf}) {
        EXPECT_TRUE(std::isfinite(Log10D(x))) << x;
        EXPECT_EQ(Pow10(Log10D(x)), 0) << x;
    }
    EXPECT_TRUE(std::isfinite(Log10D(inf)));
    // The finite result for infinity must be large enough that Pow10 overflows back to infinity.
    EXPECT_EQ(Pow10(Log10D(inf)), inf);
}

TEST(MathHelpers, ByteSets)
{
    TByteSet s;
    // Element 0 is a valid member, so an empty set has to answer -1.
    EXPECT_EQ(SetFirst(s), -1);
    EXPECT_EQ(SetLast(s), -1);
    s.set(0);
    s.set(200);
    EXPECT_EQ(SetFirst(s), 0);
    EXPECT_EQ(SetLast(s), 200);
    TByteSet t;
    t.set(255);
    EXPECT_EQ(SetFirst(t), 255);
    EXPECT_EQ(SetLast(t), 255);
}

TEST(MathHelpers, PeekLittleEndian)
{
    // The low byte comes first: 34 12 reads as 0x1234, and FE FF as 0xFFFE, which is -2 in 16
    // signed bits.
    const uint8_t b[] = {0x34, 0x12, 0xFE, 0xFF, 0x01};
    EXPECT_EQ(PeekWord(b), 0x1234);
    EXPECT_EQ(int16_t(PeekWord(b + 2)), -2);
    EXPECT_EQ(PeekLong(b), 0xFFFE1234u);
    EXPECT_EQ(PeekLong(b + 1), 0x01FFFE12u);  // unaligned
}

TEST(MathHelpers, DateTimeText)
{
    // The 999 ms show that seconds are cut, not rounded: the text must end in 09.
    const QDateTime t(QDate(2024, 2, 1), QTime(8, 5, 9, 999), Qt::UTC);
    struct { Byte fmt; const char* want; } cases[] = {
        {0, "01-Feb-2024 08:05:09"}, {1, "01.02.2024 08:05:09"}, {2, "01-Feb-2024 08:05"},
        {3, "unchanged"}, {255, "unchanged"}};
    for (auto& c : cases) {
        QString s = "unchanged";
        DateTimeText(c.fmt, s, t);
        EXPECT_EQ(s, QString(c.want)) << int(c.fmt);
    }
    QString s;
    DateTimeText(0, s, QDateTime(QDate(987, 12, 31), QTime(23, 59, 0), Qt::UTC));
    EXPECT_EQ(s, "31-Dec-0987 23:59:00");
}

TEST(MathHelpers, UtcNowAndDays)
{
    const QDateTime now = UtcNow();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_LE(std::llabs(now.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch()), 5);
    EXPECT_DOUBLE_EQ(DaysToSec(1.5), 129600);
}

TEST(MathHelpers, MinMaxIdx)
{
    // The smallest value, -2, is at index 5 and the largest, 7, at index 6.
    const TArrD a = {3, 1, 5, 1, 5, -2, 7};
    struct { int from, to; double mn, mx; int imn, imx; } cases[] = {
        {0, 6, -2, 7, 5, 6},
        {0, 4, 1, 5, 1, 2},      // first of equal values wins
        {-5, 1, 1, 3, 1, 0},     // From raised to 0
        {2, 100, -2, 7, 5, 6},   // To lowered to the last index
        {3, 3, 1, 1, 3, 3},
        {4, 2, 5, 5, 4, 4},      // empty range: the start value
        {50, 60, 7, 7, 6, 6},    // start beyond the end stays inside A
    };
    for (auto& c : cases) {
        double mn, mx;
        int32_t imn, imx;
        MinMaxIdx(a, c.from, c.to, mn, mx, imn, imx);
        EXPECT_EQ(mn, c.mn) << c.from << ".." << c.to;
        EXPECT_EQ(mx, c.mx) << c.from << ".." << c.to;
        EXPECT_EQ(imn, c.imn) << c.from << ".." << c.to;
        EXPECT_EQ(imx, c.imx) << c.from << ".." << c.to;
    }
    double mn, mx;
    int32_t imn, imx;
    MinMaxIdxTo(a, 2, mn, mx, imn, imx);
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(imx, 2);
    // An empty array has no valid index, so both indexes become -1; the values are not checked.
    MinMaxIdx({}, 0, 5, mn, mx, imn, imx);
    EXPECT_EQ(imn, -1);
    EXPECT_EQ(imx, -1);
}
