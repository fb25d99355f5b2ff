#include "simulator/tuner_model.h"
#include "simulator/two_port.h"
#include "test_clocks.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

struct TunerFixture : ::testing::Test {
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TTunerModel M{D, St, Dev};
    void SetUp() override
    {
        D.MaxMag_mU = 1000;
        M.KA_MdlDerivedData();
        M.KA_FillFreqPars(2.45e9);
    }
    double InputMag(const complex& load) { return CAbs(InputRho(load, M.TunerS(St.StubTarg, 1))); }
};

complex Polar(double m, double deg)
{
    return Cmplx(m * std::cos(deg * M_PI / 180), m * std::sin(deg * M_PI / 180));
}

} // namespace

TEST_F(TunerFixture, DerivedDataOfFactoryDefaults)
{
    const TTunSendPar& T = D.TunSendPar;
    EXPECT_EQ(T.M_MaxSteps, 4540);
    EXPECT_DOUBLE_EQ(T.M_MmPerStep, 0.005);
    EXPECT_EQ(T.M_MaxRstSteps, 5450);
    EXPECT_EQ(T.M_InRate, 1600);
    EXPECT_EQ(T.M_OutRate, 1600);
    // Round(5450 * 1000 / 1600) = 3406 -> 3400 + 500
    EXPECT_EQ(T.M_TimeOut, 3900);
    EXPECT_NEAR(M.Dv.FullTravel, 22.7, 1e-9);
    EXPECT_NEAR(D.UserMax_mm, 22.7, 1e-9);
    EXPECT_NEAR(M.Dv.b_mm, 43.18, 1e-12);
    // Ltot - Lcal = 132300 = d1: reference plane at stub 1.
    EXPECT_EQ(M.Dv.PlaneClass, 0);
    EXPECT_NEAR(M.Dv.L[0], 0, 1e-12);
    EXPECT_NEAR(M.Dv.L[1], 0.0422, 1e-12);
    EXPECT_NEAR(M.Dv.L[2], 0.0422, 1e-12);
    EXPECT_NEAR(M.Dv.L[3], 0.0433, 1e-12);
    EXPECT_NEAR(M.Dv.Hyst_rad, 5 * M_PI / 180, 1e-12);
    EXPECT_NEAR(Dev.f_cutoff, 1.49896229e11 / 86.36, 1e-3);
    EXPECT_EQ(Dev.VarPar.FsubstKHz, 2450000);
    EXPECT_EQ(Dev.FixPar.IsCoax, 0);
}

TEST_F(TunerFixture, UserMaximumInsertionAndClampedStepCount)
{
    D.UserMax_mm = 10;
    St.StubPos = {0, 5000, -3, 100};
    M.KA_MdlDerivedData();
    EXPECT_EQ(D.TunSendPar.M_MaxSteps, 2000);
    EXPECT_EQ(St.StubPos[1], 2000);
    EXPECT_EQ(St.StubPos[2], 0);
    EXPECT_EQ(St.StubTarg[3], 100);
    // 1000 mm at 0.005 mm per step would be 200000 steps: held at the field's limit.
    D.UserMax_mm = 1000;
    M.KA_MdlDerivedData();
    EXPECT_EQ(D.TunSendPar.M_MaxSteps, 65535);
}

TEST_F(TunerFixture, PlaneClasses)
{
    TTunBasicPar& B = D.TunSendPar.Basic;
    B.Lcal_um = B.Ltot_um - 150000;  // between stub 1 and stub 3
    M.KA_MdlDerivedData();
    EXPECT_EQ(M.Dv.PlaneClass, 2);
    EXPECT_NEAR(M.Dv.L[0], (150000 - 216700) / 1e6, 1e-12);
    B.Lcal_um = B.Ltot_um - 230000;  // beyond stub 3
    M.KA_MdlDerivedData();
    EXPECT_EQ(M.Dv.PlaneClass, 1);
    EXPECT_NEAR(M.Dv.L[0], 0.0133, 1e-12);
}

TEST_F(TunerFixture, WaveguideStubIsLossless)
{
    for (double x : {0.0, 2.5, 7.0, 15.0, 22.7}) {
        TSmatrix s = M.StubS(x);
        EXPECT_NEAR(CAbs2(s.S[0][0]) + CAbs2(s.S[1][0]), 1.0, 1e-12) << x;
        // Lossless and symmetric: S11 and S21 are in quadrature.
        double dot = s.S[0][0].re * s.S[1][0].re + s.S[0][0].im * s.S[1][0].im;
        EXPECT_NEAR(dot, 0, 1e-12) << x;
    }
    // More insertion reflects more.
    EXPECT_LT(CAbs(M.StubS(2).S[0][0]), CAbs(M.StubS(20).S[0][0]));
}

TEST_F(TunerFixture, UnknownCellTypeIsAThroughStub)
{
    D.TunSendPar.Basic.CellType = 7;
    TSmatrix s = M.StubS(10);
    EXPECT_EQ(s.S[0][0].re, 0);
    EXPECT_EQ(s.S[0][0].im, 0);
    EXPECT_EQ(s.S[1][0].re, 1);
    EXPECT_EQ(s.S[0][1].re, 1);
    EXPECT_EQ(s.S[1][1].im, 0);
}

TEST_F(TunerFixture, CoaxialStubIsLosslessAndUsesThisFrequency)
{
    D.TunSendPar.Basic.CellType = 2;
    M.KA_MdlDerivedData();
    EXPECT_EQ(Dev.FixPar.IsCoax, 1);
    EXPECT_EQ(Dev.f_cutoff, 0);
    M.KA_FillFreqPars(2.45e9);
    TSmatrix s0 = M.Dv.Sstub0;
    M.KA_FillFreqPars(2.45e9);
    // The zero-insertion stub of the first fill equals the one of a repeated fill.
    EXPECT_NEAR(s0.S[1][0].re, M.Dv.Sstub0.S[1][0].re, 1e-12);
    EXPECT_NEAR(s0.S[1][0].im, M.Dv.Sstub0.S[1][0].im, 1e-12);
    for (double x : {0.0, 5.0, 12.0}) {
        TSmatrix s = M.StubS(x);
        EXPECT_TRUE(std::isfinite(s.S[0][0].re) && std::isfinite(s.S[1][0].re));
    }
}

TEST_F(TunerFixture, MmToSteps)
{
    struct Case { double mm; int32_t steps; };
    for (Case c : {Case{0, 0}, Case{-1, 0}, Case{1, 200}, Case{0.0125, 2} /* 2.5 to even */,
                   Case{0.0175, 4} /* 3.5 to even */, Case{22.7, 4540}, Case{50, 4540},
                   Case{NAN, 0}})
        EXPECT_EQ(M.MmToSteps(c.mm), c.steps) << c.mm;
}

TEST_F(TunerFixture, TuneTimeUsesTheLongestMove)
{
    D.TunSendPar.M_InRate = 1000;
    D.TunSendPar.M_OutRate = 500;
    EXPECT_DOUBLE_EQ(M.ComputeTuneTime({0, 0, 100, 0}, {0, 1000, 0, 500}), 2.0);   // out
    EXPECT_DOUBLE_EQ(M.ComputeTuneTime({0, 1000, 0, 0}, {0, 0, 1000, 0}), 1.0);    // first wins: in
    EXPECT_DOUBLE_EQ(M.ComputeTuneTime({0, 5, 5, 5}, {0, 5, 5, 5}), 0.0);
    D.TunSendPar.M_OutRate = 0;
    EXPECT_DOUBLE_EQ(M.ComputeTuneTime({0, 0, 0, 0}, {0, 10, 0, 0}), 0.0);
}

// Loads whose stub pair is decided by the geometry (outside the hysteresis band, so
// the pair chosen does not depend on the previous tune) are matched to better than
// 0.02 at the tuner input. Inside the band the previous pair is kept, as the device does.
TEST_F(TunerFixture, AutotuneMatchesLoadsInsideTheMatchableArea)
{
    std::mt19937 g(2024);
    std::uniform_real_distribution<double> mag(0.15, 0.6), pha(-180, 180);
    int decided = 0;
    for (int k = 0; k < 80; ++k) {
        complex load = Polar(mag(g), pha(g));
        complex rho3 = InputRho(load, M.Dv.Line[3]);
        M.Dv.StubPairMode = 0;
        int from0 = M.ChooseStubPair(rho3);
        M.Dv.StubPairMode = 1;
        int from1 = M.ChooseStubPair(rho3);
        if (from0 != from1) continue;  // inside the hysteresis band
        ++decided;
        M.Dv.StubPairMode = 1 - from0;  // the tune itself must switch to the right pair
        M.KA_AutoTun(load);
        EXPECT_EQ(M.Dv.StubPairMode, from0);
        EXPECT_LT(InputMag(load), 0.02) << "load " << load.re << "," << load.im << " mode "
                                        << M.Dv.StubPairMode;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_GE(St.StubTarg[i], 0);
            EXPECT_LE(St.StubTarg[i], 4540);
        }
    }
    EXPECT_GE(decided, 40);
}

TEST_F(TunerFixture, AutotuneUsesOneStubPairAndRespectsMaxMagnitude)
{
    M.KA_AutoTun(Polar(0.4, 60));
    int unused = M.Dv.StubPairMode == 1 ? 1 : 3;
    EXPECT_EQ(St.StubTarg[unused], 0);
    // Above the largest magnitude to tune the load is tuned as if it had that magnitude.
    D.MaxMag_mU = 300;
    M.KA_AutoTun(Polar(0.9, 60));
    TMotPos big = St.StubTarg;
    M.KA_AutoTun(Polar(0.3, 60));
    EXPECT_EQ(big, St.StubTarg);
}

TEST_F(TunerFixture, TargetMagnitudeMovesTheFreeStub)
{
    complex load = Polar(0.3, 20);
    St.AtunPar.Toler_mU = 10;
    St.AtunPar.Targ_mU = 200;
    M.KA_AutoTun(load);
    EXPECT_NEAR(InputMag(load), 0.2, 0.03);
    // A target below the tolerance means "match".
    St.AtunPar.Targ_mU = 5;
    M.KA_AutoTun(load);
    EXPECT_LT(InputMag(load), 0.02);
}

TEST_F(TunerFixture, BreakupIsClampedTo1To50)
{
    complex load = Polar(0.3, 100);
    D.SrchStp.Breakup = 0;
    M.KA_AutoTun(load);
    TMotPos t0 = St.StubTarg;
    D.SrchStp.Breakup = 1;
    M.KA_AutoTun(load);
    EXPECT_EQ(t0, St.StubTarg);
    D.SrchStp.Breakup = 50;
    M.KA_AutoTun(load);
    TMotPos t50 = St.StubTarg;
    D.SrchStp.Breakup = 500;
    M.KA_AutoTun(load);
    EXPECT_EQ(t50, St.StubTarg);
}

TEST_F(TunerFixture, NaNCostsStillGiveDefinedTargets)
{
    D.Par1.COEF[1][0] = NAN;
    M.KA_FillFreqPars(2.45e9);
    St.StubTarg = {0, 77, 77, 77};
    M.KA_AutoTun(Polar(0.3, 10));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(St.StubTarg[i], 0);
        EXPECT_LE(St.StubTarg[i], 4540);
    }
}

TEST_F(TunerFixture, RhoAreaBorderPoints)
{
    TRhoArea a{};
    M.GetRhoArea(1, 2, a, 2.45e9);
    // First point: all stubs at 0; its S11 at stub 1 is that of the empty tuner.
    TSmatrix s = M.TunerS(0, 0, 0, 0);
    EXPECT_EQ(a[0][0][0], int32_t(std::nearbyint(s.S[0][0].re * 30000)));
    EXPECT_EQ(a[0][0][1], int32_t(std::nearbyint(s.S[0][0].im * 30000)));
    for (const auto& pair : a)
        for (const auto& p : pair) {
            EXPECT_LE(std::abs(p[0]), 30000);
            EXPECT_LE(std::abs(p[1]), 30000);
        }
    // The matchable border respects the largest magnitude to tune.
    D.MaxMag_mU = 500;
    M.GetRhoArea(2, 1, a, 2.45e9);
    for (const auto& pair : a)
        for (const auto& p : pair) EXPECT_LE(std::hypot(p[0], p[1]), 15001.0);
}

// Autotune bursts: within tolerance two more tunes follow a tune; a pause delays the
// next burst.
TEST_F(TunerFixture, BurstsAndPausesFollowTheClock)
{
    FakeClock clk(1000);
    ScopedClock guard(&clk);
    St.AtunPar.IsOn = 1;
    St.AtunPar.Toler_mU = 25;
    St.AtunPar.Targ_mU = 0;
    St.AtunPar.Pause_10ms = 0;
    int tunes = 0;
    M.OnShowPositions = [&] { ++tunes; };
    const complex load = Polar(0.3, 40);
    const complex far = Cmplx(0.2, 0), near = Cmplx(0.01, 0);
    auto step = [&](const complex& rinp) {
        int before = tunes;
        M.AutotuneStep(rinp, load, {});
        clk.AdvanceMs(10);
        return tunes - before;
    };
    EXPECT_EQ(step(far), 1);
    EXPECT_EQ(step(near), 1);
    EXPECT_EQ(step(near), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(step(near), 0) << i;
    EXPECT_EQ(step(far), 1);  // out of tolerance: tunes at every record
    EXPECT_EQ(step(far), 1);

    // With a pause of 100 ms, a full burst waits for the pause even out of tolerance.
    St.AtunPar.Pause_10ms = 10;
    EXPECT_EQ(step(near), 1);
    EXPECT_EQ(step(near), 1);  // burst full now (3)
    int during = 0;
    for (int i = 0; i < 9; ++i) during += step(far);  // 90 ms after the last decision
    EXPECT_EQ(during, 0);
    clk.AdvanceMs(20);
    EXPECT_EQ(step(far), 1);
    EXPECT_EQ(M.NTunBurst, 1);

    // A single tune is made once, whatever the switch says.
    St.AtunPar.IsOn = 0;
    M.Btune1 = true;
    EXPECT_EQ(step(near), 1);
    EXPECT_EQ(step(near), 0);
    // Disabled tuner: nothing at all.
    D.TunSendPar.Enabled = false;
    M.Btune1 = true;
    EXPECT_EQ(step(far), 0);
}

TEST_F(TunerFixture, SingleTuneReportsItsTime)
{
    double shown = -1;
    M.OnTuneTime = [&](double t) { shown = t; };
    St.StubPos = {0, 0, 0, 0};
    M.KaStartPos = St.StubPos;
    M.WasTune1Click = true;
    M.Btune1 = true;
    M.AutotuneStep(Cmplx(0.3, 0), Polar(0.3, 40), {});
    EXPECT_FALSE(M.WasTune1Click);
    EXPECT_EQ(St.StubPos, St.StubTarg);
    int32_t maxd = std::max({St.StubPos[1], St.StubPos[2], St.StubPos[3]});
    EXPECT_NEAR(shown, maxd / 1600.0, 1e-12);
}
