/*
 * Checks how an axis turns a span of values into marks, labels and pixels, and how its setup
 * survives an ini file. The fixture tests build a TOsData with Lin or Log, give it to a TOsX or
 * TOsY and call FindParams, which must come before marks, labels or pixels are read. The pixel
 * tests skip FindParams and set Gshift and Gmult by hand, so that rounding is judged apart from
 * scaling. The ini tests use TOsData alone.
 */
#include "plots/axis.h"
#include "plots/canvas.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TOsData Lin(double lo, double hi)
{
    TOsData s;
    s.MinDflt = lo;
    s.MaxDflt = hi;
    // With UseDflt set the span comes from MinDflt and MaxDflt, so MinAsk and MaxAsk can stay
    // unset here.
    s.UseDflt = true;
    return s;
}

// The limits are plain values, not exponents: 1 and 1000 become MinLin 0 and MaxLin 3 in
// FindParams.
TOsData Log(double lo, double hi, bool fine)
{
    TOsData s = Lin(lo, hi);
    s.Blin = false;
    s.Bfine = fine;
    return s;
}

struct AxisFixture : ::testing::Test {
    TCanvas cnv;
    TMyRect rc{60, 20, 360, 320};   // 300 pixels each way
    void SetUp() override { cnv.Resize(420, 380, clWhite); }
    // Returns the texts of the first Nd marks whether or not LblShow lets them be drawn, so
    // thinned labels still appear.
    std::vector<QString> Labels(const TOs& a) const
    {
        std::vector<QString> v;
        for (int i = 0; i < a.Nd; ++i) v.push_back(a.LblTxt[size_t(i)]);
        return v;
    }
};

} // namespace

TEST_F(AxisFixture, LinearScaleTable)
{
    // An empty label list means the labels are not compared. Equal limits are opened up first:
    // 5..5 becomes 2.5..7.5, but 0.2..0.2 becomes -1..1. With cele set, 0.13..0.97 grows to whole
    // steps, 0.1..1; without it the ends stay and get marks of their own.
    struct Case { double lo, hi; bool cele; double step, minLin, maxLin; std::vector<QString> labels; };
    const Case cases[] = {
        {0, 1, false, 0.1, 0, 1, {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}},
        {0.13, 0.97, false, 0.1, 0.13, 0.97, {"0.13", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "0.97"}},
        {0.13, 0.97, true, 0.1, 0.1, 1.0, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}},
        {5, 5, false, 0.5, 2.5, 7.5, {}},
        {0.2, 0.2, false, 0.2, -1, 1, {}},
        {0.97, 0.13, false, 0.1, 0.13, 0.97, {}},   // reversed: sorted first
    };
    for (const Case& c : cases) {
        TOsData s = Lin(c.lo, c.hi);
        s.Bcele = c.cele;
        TOsX x(s);
        x.FindParams(rc, cnv);
        EXPECT_NEAR(x.D, c.step, 1e-12) << c.lo << ".." << c.hi;
        EXPECT_NEAR(x.MinLin, c.minLin, 1e-12);
        EXPECT_NEAR(x.MaxLin, c.maxLin, 1e-12);
        EXPECT_EQ(x.Dpos[0], rc.Left);
        EXPECT_EQ(x.Dpos[size_t(x.Nd - 1)], rc.Right);
        if (!c.labels.empty()) {
            EXPECT_EQ(Labels(x), c.labels) << c.lo << ".." << c.hi;
        }
    }
}

TEST_F(AxisFixture, LabelsNeverOverlapAfterThinning)
{
    // Wide labels on a short axis: many must be dropped, none may touch.
    for (const auto& span : {std::pair{0.0, 1.0}, std::pair{1234567.0, 1234568.0}, std::pair{-0.00013, 0.00097}}) {
        TOsX x(Lin(span.first, span.second));
        TMyRect narrow{60, 20, 200, 320};
        x.FindParams(narrow, cnv);
        // Starts at the lowest value so that the first shown label passes; each later one must
        // begin beyond the right end of the label before it.
        int lastRight = INT32_MIN;
        for (int i = 0; i < x.Nd; ++i) {
            if (!x.LblShow[size_t(i)]) continue;
            EXPECT_GT(x.LblPos[size_t(i)].x(), lastRight) << x.LblTxt[size_t(i)].toStdString();
            lastRight = x.LblPos[size_t(i)].x() + cnv.TextWidth(x.LblTxt[size_t(i)]);
        }
        TOsY y(Lin(span.first, span.second));
        TMyRect low{60, 20, 360, 80};
        y.FindParams(low, cnv);
        // Pixel rows grow downwards while values grow upwards, so a label's bottom may at most
        // reach the top of the one before it.
        int lastTop = INT32_MAX;
        for (int i = 0; i < y.Nd; ++i) {
            if (!y.LblShow[size_t(i)]) continue;
            EXPECT_LE(y.LblPos[size_t(i)].y() + cnv.TextHeight("0"), lastTop);
            lastTop = y.LblPos[size_t(i)].y();
        }
    }
}

TEST_F(AxisFixture, LogarithmicCoarseAndFineGrids)
{
    TOsX c(Log(1, 1000, false));
    c.FindParams(rc, cnv);
    EXPECT_EQ(Labels(c), (std::vector<QString>{"1", "10", "100", "1000"}));
    EXPECT_DOUBLE_EQ(c.MinLin, 0);
    EXPECT_DOUBLE_EQ(c.MaxLin, 3);
    // Three decades share 300 pixels, so the mark for 10 lies 100 pixels from the left edge.
    EXPECT_EQ(c.Dpos[1], rc.Left + 100);

    TOsX f(Log(1, 1000, true));
    TMyRect wide{60, 20, 1860, 320};   // room for every allowed label
    f.FindParams(wide, cnv);
    ASSERT_EQ(f.Nd, 28);   // 1, then 2..10 in each of three decades
    std::vector<QString> shown;
    for (int i = 0; i < f.Nd; ++i)
        if (f.LblShow[size_t(i)]) shown.push_back(f.LblTxt[size_t(i)]);
    // The marks for 5, 7, 8 and 9 stay unlabelled even with 600 pixels for each decade.
    EXPECT_EQ(shown, (std::vector<QString>{"1", "2", "3", "4", "6", "10", "2", "3", "4", "6", "100", "2", "3", "4",
                                           "6", "1000"}));
    EXPECT_FALSE(f.LblShow[4]);   // the 5 mark
}

TEST_F(AxisFixture, LogarithmicTablesNeverOverflow)
{
    // 600 decades on a fine grid: the scan stops at 100 and the end replaces the last mark.
    TOsX f(Log(1e-300, 1e300, true));
    f.FindParams(rc, cnv);
    // A complete grid would need 1 + 600 * 9 = 5401 marks.
    EXPECT_EQ(f.Nd, MaxDivisions);
    EXPECT_EQ(f.Dpos[size_t(f.Nd - 1)], f.Gtr(f.MaxLin));
    EXPECT_EQ(f.LblTxt[size_t(f.Nd - 1)], "1E+300");
}

TEST_F(AxisFixture, BrokenSpansStayFinite)
{
    const double nan = std::nan(""), inf = INFINITY;
    // These spans upset a plain scale calculation in different ways: NaN and infinity spread
    // through it, equal logarithmic limits have no width, and 300 pixels divided by 1e-320
    // overflows to infinity.
    const TOsData cases[] = {Lin(nan, 1), Lin(0, inf), Lin(-inf, inf), Log(5, 5, false), Log(5, 5, true),
                             Log(1000, 1, false), Log(nan, nan, true), Lin(0, 1e-320)};
    for (const TOsData& s : cases) {
        TOsY y(s);
        y.FindParams(rc, cnv);
        EXPECT_TRUE(std::isfinite(y.Gmult) && y.Gmult != 0) << s.MinDflt << ".." << s.MaxDflt;
        EXPECT_TRUE(std::isfinite(y.Gshift));
        EXPECT_GE(y.Nd, 2);
        EXPECT_LE(y.Nd, MaxDivisions);
        EXPECT_LT(y.MinLin, y.MaxLin);
    }
    double a, b;
    for (double hi : {nan, inf, 0.0, -1.0}) {
        NiceStep(10, 0, hi, a, b);
        EXPECT_TRUE(std::isfinite(a) && a > 0 && std::isfinite(b) && b > 0);
    }
}

TEST_F(AxisFixture, InfinitiesMapToFixedPixelsAndLogLowerBoundZeroTurnsLinear)
{
    TOsY y(Lin(0, 1));
    y.FindParams(rc, cnv);
    EXPECT_EQ(y.Gtr(INFINITY), 1073741823);
    EXPECT_EQ(y.Gtr(-INFINITY), -1073741823);
    // On this axis larger values get smaller pixels, so 1e300 stops at the negative limit.
    // Infinity ignores the direction and keeps its positive pixel.
    EXPECT_EQ(y.Gtr(1e300), -2147483647);   // far above the top
    EXPECT_EQ(y.Gtr(0), rc.Bottom);
    EXPECT_EQ(y.Gtr(1), rc.Top);

    // Zero has no logarithm, so FindParams switches Blin on in the axis's own Stp, and Mapped has
    // to follow that for 100 to reach the right edge.
    TOsData s = Log(0, 100, false);
    TOsX x(s);
    x.FindParams(rc, cnv);
    EXPECT_TRUE(x.Stp.Blin);
    EXPECT_EQ(x.Gtr(x.Mapped(100)), rc.Right);
}

TEST(AxisSetupIni, RoundTripAndFallbacks)
{
    testenv::TempHome home;
    TIniFile ini(home.file("a.ini"));
    TOsData s;
    s.Meno = "Re S11";
    s.MinDflt = -0.5;
    s.MaxDflt = 12.5;
    s.MinAsk = 1e-3;
    s.MaxAsk = 7;
    s.Nunit = 2;
    s.Blin = false;
    s.Bshort = true;
    WriteOsStp(ini, "Os", s);
    QStringList keys;
    ini.ReadSection("Os", keys);
    // The key order is compared too. LastMin and LastMax are not stored; reading fills them from
    // MinAsk and MaxAsk.
    EXPECT_EQ(keys, QStringList({"Meno", "MinDflt", "MaxDflt", "MinAsk", "MaxAsk", "Jedn", "Nunit", "UseDflt", "Bcele",
                                 "Blin", "Bfine", "Bshort"}));
    TOsData r;
    ReadOsStp(ini, "Os", r);
    EXPECT_EQ(r.Meno, "Re S11");
    EXPECT_DOUBLE_EQ(r.MaxDflt, 12.5);
    EXPECT_DOUBLE_EQ(r.MinAsk, 1e-3);
    EXPECT_DOUBLE_EQ(r.LastMin, 1e-3);
    EXPECT_DOUBLE_EQ(r.LastMax, 7);
    EXPECT_EQ(r.Nunit, 2);
    EXPECT_FALSE(r.Blin);
    EXPECT_TRUE(r.Bshort);
    // r still holds good values, and these are the fallback: abc leaves MaxAsk at 7, and 1e39,
    // more than a float can hold, leaves MinAsk at 1e-3. Nunit 9 is readable but too large and
    // becomes 3.
    ini.WriteString("Os", "MaxAsk", "abc");
    ini.WriteString("Os", "MinAsk", "1e39");
    ini.WriteInteger("Os", "Nunit", 9);
    ReadOsStp(ini, "Os", r);
    EXPECT_DOUBLE_EQ(r.MaxAsk, 7);
    EXPECT_DOUBLE_EQ(r.MinAsk, 1e-3);
    EXPECT_EQ(r.Nunit, 3);
}

TEST(AxisSetupIni, SpansReadUpsideDownAreOrdered)
{
    testenv::TempHome home;
    TIniFile ini(home.file("a.ini"));
    // Each pair is swapped on its own, and LastMin must be taken after the swap, or it would be 0
    // instead of -1.
    ini.WriteString("Os", "MinDflt", "9");
    ini.WriteString("Os", "MaxDflt", "5");
    ini.WriteString("Os", "MinAsk", "0");
    ini.WriteString("Os", "MaxAsk", "-1");
    TOsData r;
    ReadOsStp(ini, "Os", r);
    EXPECT_DOUBLE_EQ(r.MinDflt, 5);
    EXPECT_DOUBLE_EQ(r.MaxDflt, 9);
    EXPECT_DOUBLE_EQ(r.MinAsk, -1);
    EXPECT_DOUBLE_EQ(r.MaxAsk, 0);
    EXPECT_DOUBLE_EQ(r.LastMin, -1);
}

// Pixels round half to even like the house Round, up to the ends of the pixel
// range; NaN maps to 0 and the infinities to their fixed pixels. One axis maps
// values to pixels one to one, the other turned over and shifted.
TEST(AxisPixels, RoundHalfToEvenOverTheWholeRange)
{
    // The column up expects v rounded, down expects 100 - v rounded. For 0.5 these are 0 and 99.5
    // rounded to 100, both even. 2.5000000000000004 rounds to 3, yet 100 minus it is 97.5 in
    // double precision and gives 98. Large finite values stop at 2147483647 or -2147483647.
    struct Case { double v; int32_t up, down; };
    const Case cases[] = {
        {0.5, 0, 100}, {1.5, 2, 98}, {2.5, 2, 98}, {-0.5, 0, 100}, {-1.5, -2, 102}, {-2.5, -2, 102},
        {2.4999999999999996, 2, 98}, {2.5000000000000004, 3, 98}, {7.0, 7, 93},
        {2147483645.5, 2147483646, -2147483546}, {2147483646.5, 2147483646, -2147483546},
        {2147483647.0, 2147483647, -2147483547}, {-2147483646.5, -2147483646, 2147483647},
        {1e12, 2147483647, -2147483647}, {-1e12, -2147483647, 2147483647},
        {INFINITY, 1073741823, 1073741823}, {-INFINITY, -1073741823, -1073741823}, {NAN, 0, 0},
    };
    TOsX up(Lin(0, 1));
    up.Gshift = 0;
    up.Gmult = 1;
    TOsY down(Lin(0, 1));
    down.Gshift = 100;
    down.Gmult = -1;
    for (const Case& c : cases) {
        EXPECT_EQ(up.Gtr(c.v), c.up) << c.v;
        EXPECT_EQ(down.Gtr(c.v), c.down) << c.v;
    }
    // The whole-trace mapping gives the same pixels, on a logarithmic axis too.
    std::vector<double> values;
    for (const Case& c : cases) values.push_back(c.v);
    std::vector<int32_t> pixels;
    up.GtrOf(values, pixels);
    ASSERT_EQ(pixels.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(pixels[i], cases[i].up) << values[i];
    // A long trace, odd in length, with off-scale values among ordinary ones.
    std::vector<double> trace;
    // The sign of the off-scale values follows the index: 5 is odd and gives 1e15, 102 is even and
    // gives -1e15.
    for (int i = 0; i < 1001; ++i) trace.push_back(i % 97 == 5 ? 1e15 * (i % 2 ? 1 : -1) : 0.37 * i - 170.25);
    trace[500] = NAN;
    up.GtrOf(trace, pixels);
    ASSERT_EQ(pixels.size(), trace.size());
    EXPECT_EQ(pixels[0], -170);     // -170.25
    EXPECT_EQ(pixels[1], -170);     // -169.88
    EXPECT_EQ(pixels[5], 2147483647);
    EXPECT_EQ(pixels[102], -2147483647);
    EXPECT_EQ(pixels[500], 0);
    EXPECT_EQ(pixels[1000], 200);   // 199.75
    for (size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(pixels[i], up.Gtr(trace[i])) << i;
    TOsX lg(Log(1, 1000, false));
    lg.Gshift = 0;
    lg.Gmult = 100;
    // GtrOf takes raw values and applies the logarithm itself: 1000 gives 3 * 100 = 300. Zero and
    // negative values land on the pixel of minus infinity.
    lg.GtrOf({1000.0, 10.0, 0.0, -5.0, std::sqrt(10.0)}, pixels);
    EXPECT_EQ(pixels, (std::vector<int32_t>{300, 100, -1073741823, -1073741823, 50}));
}
