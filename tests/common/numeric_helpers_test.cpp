/*
 * Checks the integer and bit helpers, the SI prefix choice and the microwave and unit conversions
 * on fixed inputs. The rows concentrate on ties, limits, NaN and arguments out of range, where the
 * results are conventions that callers may depend on.
 */
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(NumericHelpers, ClampLetsLoWin)
{
    // The arguments are low limit, value, high limit. With the limits crossed, as in 10 and 0, the
    // low one is returned.
    EXPECT_EQ(Clamp(10, 5, 0), 10);
    EXPECT_EQ(Clamp(0, 5, 10), 5);
    EXPECT_EQ(Clamp(0, -3, 10), 0);
    EXPECT_EQ(Clamp(0, 30, 10), 10);
    EXPECT_DOUBLE_EQ(ClampD(10, 5, 0), 10);
}

TEST(NumericHelpers, RoundLimHalvesToEven)
{
    // The limit applies to both signs, so -1e12 stops at -2147483647, and NaN becomes 0.
    struct { double x, lim; int64_t want; } cases[] = {
        {2.5, 65535, 2}, {3.5, 65535, 4}, {-2.5, 65535, -2}, {1e12, 2147483647, 2147483647},
        {-1e12, 2147483647, -2147483647}, {70000, 65535, 65535}, {NAN, 65535, 0}};
    for (auto& c : cases)
        EXPECT_EQ(RoundLim(c.x, c.lim), c.want) << c.x;
    EXPECT_EQ(TruncLim(-2.9, 100), -2);
}

TEST(NumericHelpers, Round16AndBits)
{
    // Ties go down to the lower multiple: 8 gives 0 and 24 gives 16, not 32. The negative input -9
    // gives 0 rather than -16.
    int cases[][2] = {{7, 0}, {8, 0}, {9, 16}, {24, 16}, {25, 32}, {-9, 0}};
    for (auto& c : cases) {
        int x = c[0];
        Round16(x);
        EXPECT_EQ(x, c[1]) << c[0];
    }
    uint8_t b = 0;
    SetBit(3, b, true);
    EXPECT_EQ(b, 8);
    // Bit 9 does not exist in a byte; the call must leave b alone instead of wrapping to bit 1.
    SetBit(9, b, true);
    EXPECT_EQ(b, 8);
    SetBit(3, b, false);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(GetBit(33, 2)); // N and 31
    const uint8_t w[2] = {0x34, 0xF2};
    EXPECT_EQ(GetWord(w), 0xF234);
}

TEST(NumericHelpers, SiPrefixTable)
{
    // The sign does not affect the choice, and 0.0005 is shown as 500 u while 0.005 stays without
    // a prefix.
    struct { double x, factor; char prefix; } cases[] = {
        {0.0005, 1e-6, 'u'}, {0.005, 1, ' '}, {2.45e9, 1e9, 'G'}, {0, 1, ' '}, {-5e-10, 1e-12, 'p'},
        {999, 1, ' '}, {1000, 1000, 'k'}, {2e6, 1e6, 'M'}, {5e13, 1e12, 'T'}};
    for (auto& c : cases) {
        double f;
        QChar p;
        SiPrefix(f, p, c.x);
        EXPECT_DOUBLE_EQ(f, c.factor) << c.x;
        EXPECT_EQ(p, QChar(c.prefix)) << c.x;
    }
}

TEST(NumericHelpers, WrapStep)
{
    EXPECT_EQ(WrapStep(3, 1, 3, '+'), 1);
    EXPECT_EQ(WrapStep(1, 1, 3, '-'), 3);
    // A start outside 1..3 is brought back to the limit, so 7 stepped up gives 3 and does not wrap
    // to 1.
    EXPECT_EQ(WrapStep(7, 1, 3, '+'), 3);
    EXPECT_EQ(WrapStep(2, 1, 3, '-'), 1);
}

TEST(Physics, Conversions)
{
    EXPECT_NEAR(GuideWaveLen(2.45e9, 1.7357e9), 0.1734, 1e-4);
    // Without a cutoff the result is the free-space wavelength, c / f; at the cutoff itself the
    // formula would divide by zero, and -1 is returned.
    EXPECT_NEAR(GuideWaveLen(2.45e9, 0), 0.12236, 1e-5);
    EXPECT_EQ(GuideWaveLen(2.45e9, 2.45e9), -1);
    EXPECT_TRUE(std::isinf(MagToDb(0)) && MagToDb(0) < 0);
    EXPECT_DOUBLE_EQ(MagToVswr(0.5), 3);
    EXPECT_TRUE(std::isinf(MagToVswr(1)));
    // A magnitude above 1 uses the absolute difference: (1 + 3) / |1 - 3| = 2.
    EXPECT_DOUBLE_EQ(MagToVswr(3), 2);
    EXPECT_DOUBLE_EQ(VswrToMag(0.5), 0);
    EXPECT_DOUBLE_EQ(VswrToMag(3), 0.5);
    EXPECT_DOUBLE_EQ(DegCToDegF(100), 212);
    EXPECT_NEAR(WattToDbm(1), 30, 1e-12);
    EXPECT_NEAR(DbToMag(-20), 0.1, 1e-15);
    EXPECT_TRUE(std::isinf(PowToDb(0)));
}
