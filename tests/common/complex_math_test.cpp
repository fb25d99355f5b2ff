/*
 * Checks the complex arithmetic, the angle and format conversions, the bilinear transform through
 * a two-port, the mean with deviation and the S-parameter table against values worked out by hand.
 * A complex also carries magnitude and angle in re and im, and a format number says which: 0 for
 * real and imaginary, 1 for magnitude and radians, 2 for magnitude and degrees. The tests share
 * only the small helpers at the top and can run in any order.
 */
#include "common/complex_math.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTol = 1e-12;

// Compares the two fields separately, so for a polar value the same tolerance applies to the
// magnitude and to the angle.
void ExpectC(const complex& got, double re, double im, double tol = kTol)
{
    EXPECT_NEAR(got.re, re, tol);
    EXPECT_NEAR(got.im, im, tol);
}

// Stores the entries as given; whether they are cartesian or polar is decided by the format passed
// with the matrix later.
TSmatrix MakeS(complex s11, complex s12, complex s21, complex s22)
{
    TSmatrix m;
    m.S[0][0] = s11;
    m.S[0][1] = s12;
    m.S[1][0] = s21;
    m.S[1][1] = s22;
    return m;
}
}  // namespace

TEST(ComplexMath, Arithmetic)
{
    complex a = Cmplx(1, 2), b = Cmplx(3, -4);
    ExpectC(CAdd(a, b), 4, -2);
    ExpectC(CSub(a, b), -2, 6);
    // (1+2j)(3-4j) = 3 - 4j + 6j + 8 = 11 + 2j.
    ExpectC(CMul(a, b), 11, 2);
    // Multiplied by the conjugate: (1+2j)(3+4j) / 25 = (-5+10j) / 25.
    ExpectC(CDiv(a, b), -0.2, 0.4);       // (1+2j)/(3-4j)
    ExpectC(CDiv(CMul(a, b), b), 1, 2);   // division undoes multiplication
}

TEST(ComplexMath, DivisionByZeroUsesFloor)
{
    ExpectC(CDiv(Cmplx(1, 0), Cmplx(0, 0)), 0, 0);
    // A tiny but nonzero divisor is floored as well: 1e-21^2 < 1e-40.
    complex r = CDiv(Cmplx(1, 0), Cmplx(1e-21, 0));
    // The squared divisor 1e-42 is replaced by 1e-40, so the quotient is 1e19 and not 1e21. At
    // that size the tolerance of 1e8 is a relative 1e-11.
    EXPECT_NEAR(r.re, 1e-21 / 1e-40, 1e8);
    EXPECT_TRUE(std::isfinite(r.re));
    // Just above the floor it divides exactly.
    ExpectC(CDiv(Cmplx(1e-19, 0), Cmplx(1e-19, 0)), 1, 0);
}

TEST(ComplexMath, AnglesAndRotation)
{
    // Covers both axes and two diagonals; the negative real axis must give +180, not -180.
    struct { complex c; double deg; } cases[] = {
        {{1, 0}, 0}, {{-1, 0}, 180}, {{0, -1}, -90}, {{0, 1}, 90}, {{1, 1}, 45}, {{-1, -1}, -135}};
    for (auto& c : cases) {
        EXPECT_NEAR(CArgDeg(c.c), c.deg, 1e-12) << c.c.re << "," << c.c.im;
        EXPECT_NEAR(CArg(c.c), c.deg * std::numbers::pi / 180, 1e-12);
    }
    EXPECT_DOUBLE_EQ(CAbs(Cmplx(3, -4)), 5);
    complex c = Cmplx(2, 0);
    // Rotates its argument in place, by radians: a quarter turn takes 2 to 2j.
    CRot(c, std::numbers::pi / 2);
    ExpectC(c, 0, 2);
}

TEST(ComplexMath, FormatConversions)
{
    ExpectC(MagDegToReIm(Cmplx(2, 90)), 0, 2);
    ExpectC(MagRadToReIm(Cmplx(2, -std::numbers::pi / 2)), 0, -2);
    ExpectC(ReImToMagDeg(Cmplx(0, -3)), 3, -90);
    ExpectC(ReImToMagRad(Cmplx(-1, 0)), 1, std::numbers::pi);

    const complex v = Cmplx(0.3, -0.4);
    // Each format must survive the way out and back, which catches a pair of conversions that
    // disagree about the angle's unit.
    for (TCfmt f : {TCfmt(0), TCfmt(1), TCfmt(2)}) {
        complex c = v;
        CFromReIm(c, f);
        CToReIm(c, f);
        ExpectC(c, v.re, v.im);
    }
    complex c = v;
    CFromReIm(c, 2);
    // The magnitude is sqrt(0.09 + 0.16) = 0.5 and the angle about -53.13 degrees.
    ExpectC(c, 0.5, std::atan2(-0.4, 0.3) * 180 / std::numbers::pi);
    c = v;
    CToReIm(c, 0);
    ExpectC(c, v.re, v.im);
}

TEST(ComplexMath, BilinThroughLineIsIdentity)
{
    // A perfect line has no reflection and full transmission, so S11 + S12 S21 G / (1 - S22 G)
    // reduces to G, with A = 1 and B = C = 0.
    TSmatrix s = MakeS({0, 0}, {1, 0}, {1, 0}, {0, 0});
    TBilinCoef b;
    SToBilin(s, 0, b);
    ExpectC(b.A, 1, 0);
    ExpectC(b.B, 0, 0);
    ExpectC(b.C, 0, 0);
    const complex g = Cmplx(0.3, -0.2);
    ExpectC(BilinFwd(g, 0, b, 0), 0.3, -0.2);
    ExpectC(BilinInv(g, 0, b, 0), 0.3, -0.2);
}

TEST(ComplexMath, BilinMatchesTwoPortFormulaAndInverts)
{
    // S given in magnitude/degrees; SToBilin converts the matrix in place.
    TSmatrix s = MakeS({0.2, 30}, {0.9, -45}, {0.85, -40}, {0.1, 120});
    TBilinCoef b;
    SToBilin(s, 2, b);
    ExpectC(s.S[0][1], 0.9 * std::cos(-std::numbers::pi / 4), 0.9 * std::sin(-std::numbers::pi / 4));

    // Read only after SToBilin has turned the matrix into real and imaginary parts; taken earlier,
    // they would be magnitudes and degrees and the formula below would not hold.
    const complex s11 = s.S[0][0], s12 = s.S[0][1], s21 = s.S[1][0], s22 = s.S[1][1];
    const complex g = Cmplx(0.5, 0.25);
    // S11 + S12 S21 G / (1 - S22 G)
    complex want = CAdd(s11, CDiv(CMul(CMul(s12, s21), g), CSub(Cmplx(1, 0), CMul(s22, g))));
    complex got = BilinFwd(g, 0, b, 0);
    ExpectC(got, want.re, want.im);

    // Formats on the way in and out; the inverse gives G back.
    complex gDeg = ReImToMagDeg(g);
    complex gotDeg = BilinFwd(gDeg, 2, b, 2);
    // The looser tolerance leaves room for rounding in the conversions to and from degrees.
    ExpectC(gotDeg, CAbs(want), CArgDeg(want), 1e-10);
    ExpectC(BilinInv(gotDeg, 2, b, 0), g.re, g.im, 1e-10);
    complex back = BilinInv(got, 0, b, 1);
    ExpectC(back, CAbs(g), CArg(g), 1e-10);
}

TEST(ComplexMath, MeanDev)
{
    // The outputs start at 9 so that the zeros expected for empty input prove that they were
    // written, although the call returns 1.
    complex mean{9, 9};
    double dev = 9;
    EXPECT_EQ(CMeanDev({}, mean, dev, 0, 0), 1);
    ExpectC(mean, 0, 0);
    EXPECT_EQ(dev, 0);

    // A single value is no error and has deviation 0.
    EXPECT_EQ(CMeanDev({Cmplx(0.5, -0.25)}, mean, dev, 0, 0), 0);
    ExpectC(mean, 0.5, -0.25);
    EXPECT_EQ(dev, 0);

    EXPECT_EQ(CMeanDev({Cmplx(1, 0), Cmplx(3, 0)}, mean, dev, 0, 0), 0);
    ExpectC(mean, 2, 0);
    // The squared distances from 2 add up to 2, divided by n - 1 = 1; a divisor of n would give 1.
    EXPECT_NEAR(dev, std::sqrt(2.0), 1e-12);

    // Both parts contribute; input in mag/deg, output in mag/deg.
    TArrC a = {Cmplx(1, 90), Cmplx(3, 90)};  // j and 3j
    EXPECT_EQ(CMeanDev(a, mean, dev, 2, 2), 0);
    // The mean is taken on the cartesian values: j and 3j give 2j, which is 2 at 90 degrees.
    ExpectC(mean, 2, 90, 1e-10);
    EXPECT_NEAR(dev, std::sqrt(2.0), 1e-12);
    a = {Cmplx(1, 1), Cmplx(3, 3)};
    EXPECT_EQ(CMeanDev(a, mean, dev, 0, 0), 0);
    // Each point lies sqrt(2) from 2+2j; the squares add up to 4, over n - 1 = 1, and the root is
    // 2.
    EXPECT_NEAR(dev, 2.0, 1e-12);
}

TEST(ComplexMath, SParamsTable)
{
    const TArrD f = {1e9, 2.45e9};
    TArrS ss(2);
    ss[0] = MakeS({0.1, -0.2}, {0, 1}, {0, -1}, {-0.5, 0});
    ss[1] = MakeS({0, 0}, {1, 0}, {1, 0}, {0.25, 0.125});
    // Frequencies go in as Hz and come out in MHz with two decimals; fields are split by tabs and
    // each row, the heading too, ends in CR LF.
    EXPECT_EQ(SParamsToStr(f, ss, 0, 0),
              "f_MHz\tS11.re\tS11.im\tS12.re\tS12.im\tS21.re\tS21.im\tS22.re\tS22.im\r\n"
              "1000.00\t0.1000\t-0.2000\t0.0000\t1.0000\t0.0000\t-1.0000\t-0.5000\t0.0000\r\n"
              "2450.00\t0.0000\t0.0000\t1.0000\t0.0000\t1.0000\t0.0000\t0.2500\t0.1250\r\n");

    // Input in mag/deg, output in mag/rad and mag/deg with their own decimals.
    TArrS deg = {MakeS({0.5, 90}, {1, -90}, {1, 180}, {0, 0})};
    // Magnitudes keep four decimals while radians get three: 90 degrees becomes 1.571.
    EXPECT_EQ(SParamsToStr({915e6}, deg, 2, 1),
              "f_MHz\tS11.mg\tS11.rad\tS12.mg\tS12.rad\tS21.mg\tS21.rad\tS22.mg\tS22.rad\r\n"
              "915.00\t0.5000\t1.571\t1.0000\t-1.571\t1.0000\t3.142\t0.0000\t0.000\r\n");
    // The same matrix with degrees out: the angles now have two decimals and the headings change
    // with the format.
    EXPECT_EQ(SParamsToStr({915e6}, deg, 2, 2),
              "f_MHz\tS11.mg\tS11.deg\tS12.mg\tS12.deg\tS21.mg\tS21.deg\tS22.mg\tS22.deg\r\n"
              "915.00\t0.5000\t90.00\t1.0000\t-90.00\t1.0000\t180.00\t0.0000\t0.00\r\n");
    // No rows without matrices: the shorter table decides.
    EXPECT_EQ(SParamsToStr(f, {}, 0, 0).count("\r\n"), 1);
}
