/*
 * Checks the two-port arithmetic through identities and hand-worked values. Seeded random networks
 * and loads test that LoadRho undoes InputRho, that SCascade agrees with terminating the parts one
 * after the other, and that line lengths add; fixed cases cover limits and angles.
 */
#include "simulator/two_port.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

// Draws from a square, not a disc: the magnitude can reach 1.41 times mag, so 0.7 stays just below
// 1.
complex RandC(std::mt19937& g, double mag)
{
    std::uniform_real_distribution<double> u(-1, 1);
    return Cmplx(u(g) * mag, u(g) * mag);
}

// A random reciprocal two-port with modest elements, so no division is near zero.
TSmatrix RandS(std::mt19937& g)
{
    TSmatrix s;
    s.S[0][0] = RandC(g, 0.5);
    s.S[1][1] = RandC(g, 0.5);
    s.S[1][0] = RandC(g, 0.9);
    s.S[0][1] = s.S[1][0];
    return s;
}

void ExpectNear(const complex& a, const complex& b, double eps = 1e-9)
{
    EXPECT_NEAR(a.re, b.re, eps);
    EXPECT_NEAR(a.im, b.im, eps);
}

} // namespace

TEST(TwoPort, LoadRhoInvertsInputRho)
{
    std::mt19937 g(7);
    for (int k = 0; k < 200; ++k) {
        TSmatrix s = RandS(g);
        complex gl = RandC(g, 0.7);
        ExpectNear(LoadRho(InputRho(gl, s), s), gl);
    }
}

TEST(TwoPort, CascadeTerminatesLikeNestedInputRho)
{
    std::mt19937 g(11);
    for (int k = 0; k < 200; ++k) {
        TSmatrix a = RandS(g), b = RandS(g);
        complex gl = RandC(g, 0.7);
        TSmatrix c = SCascade(a, b);
        // The load sits behind b, so b is terminated first and its input becomes the load of a.
        ExpectNear(InputRho(gl, c), InputRho(InputRho(gl, b), a));
        // Seen from port 2: the far side terminated at port 1.
        ExpectNear(OutputRho(gl, c), OutputRho(OutputRho(gl, a), b));
    }
}

TEST(TwoPort, CascadedLinesAddTheirElectricalLengths)
{
    std::mt19937 g(3);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int k = 0; k < 100; ++k) {
        double t1 = u(g), t2 = u(g);
        TSmatrix c = SCascade(LineS(t1), LineS(t2));
        TSmatrix l = LineS(t1 + t2);
        ExpectNear(c.S[1][0], l.S[1][0]);
        ExpectNear(c.S[0][0], Cmplx(0, 0));
        complex gl = RandC(g, 0.9);
        // A line turns a load by twice its length.
        complex expect = gl;
        // Both ways through the line count, hence the factor 2; lengths of either sign are drawn.
        CRot(expect, -2 * (t1 + t2));
        ExpectNear(InputRho(gl, c), expect);
    }
}

TEST(TwoPort, InvLimitAndZToRho)
{
    ExpectNear(CInv(Cmplx(0, 2)), Cmplx(0, -0.5));
    // Doubles near 1e20 lie 16384 apart, so a tolerance of 1 demands the exact value.
    ExpectNear(CInv(Cmplx(0, 0)), Cmplx(1e20, -1e20), 1);
    EXPECT_NEAR(CAbs(LimitMag(Cmplx(3, 4), 0.5)), 0.5, 1e-12);
    EXPECT_NEAR(CAbs(LimitMag(Cmplx(3, 4), -2)), 0.99995, 1e-12);  // never a full reflection
    ExpectNear(LimitMag(Cmplx(0.1, 0.2), 1), Cmplx(0.1, 0.2));
    ExpectNear(ZToRho(Cmplx(50, 0), 50), Cmplx(0, 0));
    ExpectNear(ZToRho(Cmplx(0, 0), 1), Cmplx(-1, 0));
    ExpectNear(CRotDeg(Cmplx(1, 0), 90), Cmplx(0, 1));
}

TEST(TwoPort, AngleHelpers)
{
    struct Case { double p, x, expect; };
    // The period comes first and the result is never negative: -10 with period 360 gives 350.
    for (Case c : {Case{360, 370, 10}, Case{360, -10, 350}, Case{360, 720, 0}, Case{1, -0.25, 0.75}})
        EXPECT_NEAR(FModPos(c.p, c.x), c.expect, 1e-12) << c.x;
    // The first argument selects degrees (0) or radians (1), the second a range around zero (0) or
    // from zero up (1).
    EXPECT_NEAR(WrapAngle(0, 0, 190), -170, 1e-12);
    EXPECT_NEAR(WrapAngle(0, 1, -90), 270, 1e-12);
    EXPECT_NEAR(WrapAngle(1, 0, 3 * M_PI / 2), -M_PI / 2, 1e-12);
    // Counter-clockwise arc from C to A.
    EXPECT_TRUE(AngleInArcDeg(90, 45, 0));
    // Counter-clockwise from 90 to 0 runs through 180 and 270, which leaves 45 out.
    EXPECT_FALSE(AngleInArcDeg(0, 45, 90));
    EXPECT_TRUE(AngleInArcDeg(-170, 180, 170));   // across the +-180 seam
    EXPECT_FALSE(AngleInArcDeg(-170, 0, 170));
    EXPECT_FALSE(AngleInArcDeg(90, 90, 0));      // the ends are outside
    EXPECT_FALSE(AngleInArcDeg(90, 0, 0));
}
