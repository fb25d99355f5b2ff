/*
 * Models a three-stub tuner and positions its stubs for a wanted input reflection.
 * KA_MdlDerivedData turns the description into geometry and limits, and KA_FillFreqPars then
 * caches the line and stub data of one frequency; both must run before the matrices or searches
 * are used. AutotuneStep decides whether to tune and calls KA_AutoTun, which picks two
 * neighbouring stubs, searches their positions in mm and stores step targets in the shared state.
 * GetRhoArea refreshes the cache for its own frequency, so later calls work at that frequency
 * until it is filled again.
 */
#include "simulator/tuner_model.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/tick_timers.h"
#include "platform/clock.h"
#include "simulator/two_port.h"
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kTwoPi = 2 * M_PI;

complex Polar(double Mag, double Rad) { return Cmplx(Mag * std::cos(Rad), Mag * std::sin(Rad)); }

// Stub positions are 16-bit signed fields; a travel above 32767 steps cannot be held.
SmallInt ToPos(int32_t Steps) { return SmallInt(Clamp(0, Steps, 32767)); }
} // namespace

// Horner's scheme from the highest coefficient down: C = {1, 2, 3}, N = 2, X = 2 gives 3, then 3 *
// 2 + 2 = 8, then 8 * 2 + 1 = 17. A degree outside 0 to 16 gives 0 without touching C.
double PolyVal(const double* C, int N, double X)
{
    if (N > 16 || N < 0) return 0;
    double s = 0;
    for (int k = N; k >= 0; --k) s = s * X + C[k];
    return s;
}

TTunerModel::TTunerModel(TTunerDescr& D_, TTunerState& St_, TModelDevice& Dev_)
    : D(D_), St(St_), Dev(Dev_)
{
}

// Run this after a change to the description and before KA_FillFreqPars, which reads the lengths,
// nominal frequency and cutoff set here.
void TTunerModel::KA_MdlDerivedData()
{
    TTunSendPar& T = D.TunSendPar;
    const TMotChar& M = D.TunMotChar;
    T.M_MmPerStep = M.MmPerStep;
    // A user limit of 50 mm at 0.01 mm per step gives 5000 steps.
    if (D.UserMax_mm > 0 && M.MmPerStep > 0) {
        // A travel beyond the 16-bit step counter is held at its largest value.
        T.M_MaxSteps = Word(Clamp64(0, Round(D.UserMax_mm / M.MmPerStep), 65535));
    } else {
        T.M_MaxSteps = M.MaxSteps;
        // The travel is written back, so the next call takes the branch above. Whoever replaces
        // the motor record must set UserMax_mm to 0 or less again, or the old travel stays in
        // force.
        D.UserMax_mm = M.MaxSteps * M.MmPerStep;
    }
    Dv.FullTravel = T.M_MaxSteps * T.M_MmPerStep;
    St.FullTravelMm = Dv.FullTravel;
    for (int i = 1; i <= 3; ++i) {
        // Positions are pulled inside the new travel, and the targets follow them so that no move
        // is left pending.
        St.StubPos[i] = ToPos(Clamp(0, St.StubPos[i], T.M_MaxSteps));
        St.StubTarg[i] = St.StubPos[i];
    }
    T.M_MaxRstSteps = M.MaxRstSteps;
    T.M_InRate = M.InRate;
    T.M_OutRate = M.OutRate;
    int32_t inRate = M.InRate > 0 ? M.InRate : 1;  // a zero rate would divide by zero
    // The reset time at the in rate, cut to whole hundreds, plus 500: 10000 steps at rate 3000
    // give 3333, then 3300, then 3800.
    T.M_TimeOut = int32_t((Round(M.MaxRstSteps * 1000.0 / inRate) / 100) * 100 + 500);
    T.Enabled = true;

    const TTunBasicPar& B = T.Basic;
    Dv.b_mm = B.WgB_um / 1000.0;
    int32_t h = B.Ltot_um - B.Lcal_um;
    int32_t d1 = B.Din_um[1], d2 = B.Din_um[2], d3 = B.Din_um[3];
    // Places the plane at h among the stubs. With d1 = 10000 and d3 = 50000, h = 5000 gives class
    // 0 and L0 = 5000; h = 60000 gives class 1 and 10000; h = 30000 gives class 2 and -20000, a
    // negative length that turns the phase back.
    if (d1 >= h) Dv.PlaneClass = 0;
    else if (h < d3) Dv.PlaneClass = 2;
    else Dv.PlaneClass = 1;
    double L0 = Dv.PlaneClass == 0 ? double(d1) - h : double(h) - d3;
    // In metres: the plane's distance from its outer stub, the two gaps between stubs, and the
    // rest from stub 3 to the end.
    Dv.L = {L0 / 1e6, (double(d2) - d1) / 1e6, (double(d3) - d2) / 1e6,
            (double(B.Ltot_um) - d3) / 1e6};
    Dv.Fnom_Hz = B.FnominKHz * 1000.0;
    Dv.Hyst_rad = D.SrchStp.HystDg * M_PI / 180.0;
    LastTuning = GetTickCount();
    // Z0c and Kshort are set for the coaxial cell alone; StubS reads them just in its type 2
    // branch.
    if (B.CellType == 2) {
        Dv.Z0c = 59.958491600000000003 * std::log(double(B.WgA_um) / B.WgB_um);
        Dv.Kshort = D.TunShortPar.ShortWgB_um * 753.46062692354131096 /
                    D.TunShortPar.ShortWgA_um / 299792458.0;
    }

    TFixPar& F = Dev.FixPar;
    F.Manuf = B.Manuf;
    F.Nickname = B.Nickname;
    F.MdlNme = B.MdlNme;
    F.IntMdl = B.IntMdl;
    F.ModelNo = B.ModelNo;
    F.ModifNo = B.ModifNo;
    F.SerNum = B.SerNum;
    F.WgA_um = B.WgA_um;
    F.WgB_um = B.WgB_um;
    F.FnominKHz = B.FnominKHz;
    F.IsCoax = B.CellType == 2 ? 1 : 0;
    Dev.f_cutoff = F.IsCoax ? 0.0 : 1.49896229e11 / (B.WgA_um / 1000.0);
    Dev.VarPar.FsubstKHz = B.FnominKHz;
    // Called last, so the listener finds the derived data and the device records complete.
    if (OnDerived) OnDerived();
}

// Caches what the stub and tuner matrices need at frequency F. The steps build on each other:
// coefficients and lines first, then the coaxial values, then the matrices made from them.
void TTunerModel::KA_FillFreqPars(double F)
{
    Dv.LambdaG = GuideWaveLen(F, Dev.f_cutoff);
    // Deviation from nominal in percent: 2.40 GHz against 2.45 GHz gives about -2.04.
    Dv.fdev = (F / Dv.Fnom_Hz - 1) * 100;
    Dv.c1.fill(0);
    Dv.c2.fill(0);
    // Two-level fit: each row is a polynomial in the frequency deviation, and its value becomes
    // one coefficient of the polynomial in stub insertion that StubS evaluates.
    for (int i = 0; i <= std::min<int>(D.Par1.NH, 9); ++i)
        Dv.c1[i] = PolyVal(D.Par1.COEF[i], D.Par1.NF[i], Dv.fdev);
    for (int i = 0; i <= std::min<int>(D.Par2.NH, 9); ++i)
        Dv.c2[i] = PolyVal(D.Par2.COEF[i], D.Par2.NF[i], Dv.fdev);
    for (int i = 0; i < 4; ++i) {
        // Electrical length in radians; a quarter of a guide wavelength gives pi / 2.
        Dv.Theta[i] = Dv.L[i] * kTwoPi / Dv.LambdaG;
        Dv.Line[i] = LineS(Dv.Theta[i]);
    }
    // The coaxial stub needs these before any stub matrix of this frequency.
    if (D.TunSendPar.Basic.CellType == 2) {
        Dv.Omega = kTwoPi * F;
        Dv.LambdaGs = GuideWaveLen(F, 1.49896229e11 / (D.TunShortPar.ShortWgA_um / 1000.0));
        Dv.Rshort = Dv.Kshort * Dv.LambdaGs * F;
    }
    if (Dv.PlaneClass != 0) Dv.Szero = TunerS(0, 0, 0, 2);
    Dv.Sstub0 = StubS(0);
    // The transmission phase of a stub at zero, which ChooseStubPair adds for the stubs a wave
    // passes.
    Dv.Phi0 = CArg(Dv.Sstub0.S[1][0]);
}

// S-matrix of one stub inserted X mm, at the frequency last given to KA_FillFreqPars. The stub is
// symmetric and reciprocal, so two values fill all four entries.
TSmatrix TTunerModel::StubS(double X) const
{
    double u = X / Dv.b_mm;
    double p = PolyVal(Dv.c1.data(), std::min<int>(D.Par1.NH, 9), u);
    double q = PolyVal(Dv.c2.data(), std::min<int>(D.Par2.NH, 9), u);
    complex s11, s21;
    switch (D.TunSendPar.Basic.CellType) {
    case 1: {
        // Symmetric T of two series reactances p and a shunt susceptance q, normalized.
        double pq = p * q;
        // With p = q = 0 this gives s11 = 0 and s21 = 1, a plain through. With p = 0 and q = 1, Dn
        // is 2 + j and the magnitudes are 0.447 and 0.894, whose squares add up to 1: no loss.
        complex Dn = Cmplx(2 * (1 - pq), q + p * (2 - pq));
        s11 = CDiv(Cmplx(0, p * (2 - pq) - q), Dn);
        s21 = CDiv(Cmplx(2, 0), Dn);
        break;
    }
    case 2: {
        double h = Dv.Omega * (p / 1e12) * Dv.Z0c;  // p is a capacitance in pF
        // Reactance of a shorted line of length X + q in mm; the factor 1000 brings the wavelength
        // from metres to mm.
        double Xs = Dv.Rshort * std::tan(kTwoPi * (X + q) / (1000 * Dv.LambdaGs));
        double XL = Dv.Omega * D.TunShortPar.Ls_pH / 1e12;
        // Xs and XL in parallel, normalized to Z0c. The stub is then a pi circuit: series
        // reactance o between two equal shunt susceptances h.
        double o = 1 / (1 / Xs + 1 / XL) / Dv.Z0c;
        double v = 1 - h * o;
        double A = 1 / (v * v + o * o);
        s11 = ZToRho(CInv(Cmplx(A, (2 * h - (h * h + 1) * o) * A * v)), 1);
        s21 = CInv(Cmplx(v, h + o * (1 - h * h) / 2));
        break;
    }
    default:
        // No model for this cell: the stub is a plain through connection.
        s11 = Cmplx(0, 0);
        s21 = Cmplx(1, 0);
        break;
    }
    TSmatrix s;
    s.S[0][0] = s11;
    s.S[1][1] = s11;
    s.S[1][0] = s21;
    s.S[0][1] = s21;
    return s;
}

// Chains the matrices from stub 1 to stub 3, an order that matters since cascading does not
// commute. Kind 1 adds the line after stub 3, Kind 2 the line to the reference plane, and other
// values add none.
TSmatrix TTunerModel::TunerS(int32_t P1, int32_t P2, int32_t P3, int Kind) const
{
    double k = D.TunMotChar.MmPerStep;
    TSmatrix s = StubS(P1 * k);
    s = SCascade(s, Dv.Line[1]);
    s = SCascade(s, StubS(P2 * k));
    s = SCascade(s, Dv.Line[2]);
    s = SCascade(s, StubS(P3 * k));
    if (Kind == 1) s = SCascade(s, Dv.Line[3]);
    else if (Kind == 2) s = SCascade(s, Dv.Line[0]);
    return s;
}

void TTunerModel::KA_AutoTun(const complex& RhoL)
{
    // The magnitude limit is in thousandths: 900 caps the load at 0.9. The load is then moved
    // through the end line to stub 3, the plane in which the three steps below work.
    complex rho = LimitMag(RhoL, D.MaxMag_mU / 1000.0);
    complex rho3 = InputRho(rho, Dv.Line[3]);
    ChooseStubPair(rho3);
    SearchStubPair(rho3);
    AdjustToTarget(rho3, St.AtunPar.Toler_mU / 1000.0, St.AtunPar.Targ_mU / 1000.0);
}

// Finds the insertion whose reflection has magnitude R and returns that reflection. It starts with
// a step of the full travel and turns back at half the step when the error changes sign: with 30
// mm it tries 30, then 15. If even full insertion reflects less than R, the clamp holds x there
// and that reflection is returned.
complex TTunerModel::FindStubForMag(double R) const
{
    double ft = Dv.FullTravel;
    double x = 0;
    double d = CAbs(StubS(0).S[0][0]) - R;
    double step = ft;
    for (int i = 0; i < 101; ++i) {
        x = ClampD(0, x + step, ft);
        double d2 = CAbs(StubS(x).S[0][0]) - R;
        if (d * d2 <= 0) {
            if (std::fabs(d2) < 0.005 || D.TunMotChar.MmPerStep >= std::fabs(step)) break;
            step = -step / 2;
        }
        d = d2;
    }
    return StubS(x).S[0][0];
}

int TTunerModel::ChooseStubPair(const complex& Rho3)
{
    double r = CAbs(Rho3);
    double beta = CArg(Rho3);
    complex res = FindStubForMag(r);
    double c = -CArg(res);
    double l = 4 * Dv.Phi0 + 2 * Dv.Theta[1] + 2 * Dv.Theta[2];
    double m = c + l;
    // Halving an angle leaves two opposite candidates. The arc test below keeps the one between c
    // and m, or turns it by pi.
    double o = WrapAngle(1, 0, (c + m) / 2);
    bool inside = l < kTwoPi ? AngleInArc(c, o, m) : AngleInArc(m, o, c);
    if (!inside) o = WrapAngle(1, 0, o + M_PI);
    double e = c + 2 * Dv.Phi0 + 2 * Dv.Theta[2];
    // A load angle on the arc from o to e selects stubs 2 and 3; elsewhere stubs 1 and 2 are used.
    bool t = AngleInArc(o, beta, e);
    double h2 = Dv.Hyst_rad * Dv.Hyst_rad;
    // The band is a distance in the reflection plane, not an angle: 5 degrees is 0.087, which
    // spans about 10 degrees at magnitude 0.5. Near a matched load the band covers the whole
    // circle and the pair stays.
    if (h2 > CAbs2(CSub(Polar(r, o), Rho3)) || h2 > CAbs2(CSub(Polar(r, e), Rho3)))
        return Dv.StubPairMode;  // inside the hysteresis band: keep the pair
    Dv.StubPairMode = t ? 1 : 0;
    return Dv.StubPairMode;
}

double TTunerModel::PairMatchCost(double X1, double X2)
{
    Gamma1_ = InputRho(A_, StubS(X1));
    M_ = SCascade(StubS(X2), PairLine_);
    complex g2 = OutputRho(B_, M_);
    double a = g2.re - Gamma1_.re, b = g2.im + Gamma1_.im;
    return a * a + b * b;
}

void TTunerModel::SearchStubPair(const complex& Rho3)
{
    PreparePairSearch(Rho3);
    double ft = Dv.FullTravel;
    // At most 50 divisions, so that the N + 1 grid positions fit the 51-entry tables of
    // CoarsePairSearch.
    int n = Clamp(1, D.SrchStp.Breakup, 50);
    double step1 = ft / n, step2 = ft / n;
    // MinStep counts tenths of a motor step: 20 at 0.01 mm per step gives 0.02 mm.
    double minStep = D.SrchStp.MinStep / 10.0 * D.TunMotChar.MmPerStep;

    int i1 = 0, i2 = 0;
    CoarsePairSearch(n, step1, i1, i2);
    double X1 = i1 * step1, X2 = i2 * step2;
    RefinePair(step1, step2, minStep, X1, X2);
    SetPairTargets(X1, X2);
}

// What the pair's cost sees on its two sides: in mode 1 the pair is stubs 2
// and 3 with stub 1 at zero, otherwise stubs 1 and 2 with stub 3 at zero.
void TTunerModel::PreparePairSearch(const complex& Rho3)
{
    if (Dv.StubPairMode == 1) {
        TSmatrix F = SCascade(Dv.Sstub0, Dv.Line[1]);
        // The reflection seen from the pair back towards a matched input, through stub 1 at zero
        // and the line after it.
        B_ = LoadRho(Cmplx(0, 0), F);
        A_ = Rho3;
        PairLine_ = Dv.Line[2];
    } else {
        TSmatrix F = SCascade(Dv.Line[2], Dv.Sstub0);
        // Here the load is carried back through stub 3 at zero and the line before it, to the load
        // side of stub 2.
        A_ = InputRho(Rho3, F);
        B_ = Cmplx(0, 0);
        PairLine_ = Dv.Line[1];
    }
}

// The best pair of the grid of N + 1 positions a Step apart on each stub.
void TTunerModel::CoarsePairSearch(int N, double Step, int& I1, int& I2)
{
    // Each side of the match depends on one stub alone, so it is worked out once per position; the
    // double loop then just compares table entries, by the same cost as PairMatchCost.
    std::array<complex, 51> T1, T2;
    for (int g = 0; g <= N; ++g) {
        double x = g * Step;
        T1[g] = InputRho(A_, StubS(x));
        T2[g] = OutputRho(B_, SCascade(StubS(x), PairLine_));
    }
    // Start from the first pair so that a cost that is not a number still leaves a pair.
    I1 = 0;
    I2 = 0;
    double best = 1000;
    for (int a = 0; a <= N; ++a)
        for (int b = 0; b <= N; ++b) {
            double u = T2[a].re - T1[b].re, v = T2[a].im + T1[b].im;
            double cst = u * u + v * v;
            if (cst < best) {
                best = cst;
                I2 = a;
                I1 = b;
            }
        }
}

// From the grid's pair, each stub steps on while that lowers the cost and turns
// back at half the step when it does not, until the match is close enough, both
// steps are below MinStep, or the iterations run out.
void TTunerModel::RefinePair(double Step1, double Step2, double MinStep, double& X1, double& X2)
{
    const double ft = Dv.FullTravel;
    double x2a = X2, x1a = X1;
    int k = 0;
    for (;;) {
        ++k;
        double x2b = ClampD(0, x2a + Step2, ft);
        double x1b = ClampD(0, x1a + Step1, ft);
        // These zeros stand when no cost can be compared, which keeps the present positions.
        int b2 = 0, b1 = 0;
        BestOfFourPairs(x1a, x1b, x2a, x2b, b1, b2);
        if (b2 == 0) {
            Step2 = -Step2 / 2;
            X2 = x2a;
        } else {
            X2 = x2b;
        }
        if (b1 == 0) {
            Step1 = -Step1 / 2;
            X1 = x1a;
        } else {
            X1 = x1b;
        }
        // BestOfFourPairs leaves Gamma1_ and M_ of the last pair it tried, so they are worked out
        // again for the chosen one.
        PairMatchCost(X1, X2);
        double G = CAbs2(InputRho(Gamma1_, M_));
        // The next round starts from the tried point even when it lost: if 10 beats 12, the step 2
        // becomes -1 and the next two points are 12 and 11.
        x2a = x2b;
        x1a = x1b;
        // 2.5e-5 is 0.005 squared, as G is a squared magnitude. The count is tested after the
        // work, so one round runs even with MaxIter 0.
        if (G < 2.5e-5 || (std::fabs(Step2) < MinStep && std::fabs(Step1) < MinStep) ||
            k >= D.SrchStp.MaxIter)
            break;
    }
}

// Which of the four pairs of (X1a or X1b, X2a or X2b) costs least: 0 for a, 1 for b.
void TTunerModel::BestOfFourPairs(double X1a, double X1b, double X2a, double X2b, int& B1, int& B2)
{
    const double x2s[2] = {X2a, X2b}, x1s[2] = {X1a, X1b};
    double bc = 1000;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            double cst = PairMatchCost(x1s[b], x2s[a]);
            if (cst < bc) {
                bc = cst;
                B2 = a;
                B1 = b;
            }
        }
}

// The pair's positions as stub targets; the stub outside the pair at zero.
void TTunerModel::SetPairTargets(double X1, double X2)
{
    // X2 goes to the lower-numbered stub of the pair and X1 to the higher, as PairMatchCost places
    // them.
    SmallInt s2 = ToPos(MmToSteps(X2)), s1 = ToPos(MmToSteps(X1));
    if (Dv.StubPairMode == 1) {
        St.StubTarg[1] = 0;
        St.StubTarg[2] = s2;
        St.StubTarg[3] = s1;
    } else {
        St.StubTarg[1] = s2;
        St.StubTarg[2] = s1;
        St.StubTarg[3] = 0;
    }
}

// The pair search aims at a match; this raises the reflection to Targ by inserting the stub
// outside the pair. A target below the tolerance needs no such step, and neither does a reflection
// already at or above the target. SetPairTargets must have run first.
void TTunerModel::AdjustToTarget(const complex& Rho3, double Tol, double Targ)
{
    if (Targ < Tol) return;
    int unused = Dv.StubPairMode == 1 ? 1 : 3;
    St.StubTarg[unused] = 0;
    auto dev = [&]() { return CAbs(InputRho(Rho3, TunerS(St.StubTarg, 0))) - Targ; };
    double d = dev();
    if (d >= 0) return;
    int32_t maxSteps = D.TunSendPar.M_MaxSteps;
    // Starts with a tenth of the travel and at least one step: 5000 steps give 500, then -250 and
    // 125 as the error changes sign.
    int32_t step = Clamp(1, maxSteps / 10, maxSteps);
    for (int i = 0; i < 101; ++i) {
        St.StubTarg[unused] = ToPos(Clamp(0, St.StubTarg[unused] + step, maxSteps));
        double d2 = dev();
        if (d * d2 <= 0) {
            if (Tol > std::fabs(d2) || std::abs(step) < 3) break;
            step = -(step / 2);
        }
        d = d2;
    }
}

// One pass of the autotune: a single requested tune goes first, otherwise automatic mode decides.
// The noise affects the decision alone; the tuning itself works from Rloa.
void TTunerModel::AutotuneStep(const complex& Rinp, const complex& Rloa,
                               const std::function<complex()>& Noise)
{
    if (!D.TunSendPar.Enabled) return;
    complex rn = CAdd(Rinp, Noise ? Noise() : Cmplx(0, 0));
    MotRunning = false;
    uint32_t now = GetTickCount();
    GoDirect = false;
    bool tune = false;
    if (Btune1) {
        Btune1 = false;
        tune = true;
    } else if (St.AtunPar.IsOn) {
        bool full = NTunBurst >= 3;
        // After a full burst of three tunes the reflection is not looked at until the pause is
        // over; a setting of 50 means 500 ms. A setting of 0 turns the pause off.
        if (St.AtunPar.Pause_10ms != 0 &&
            TickDiff(LastTuning, now) <= int32_t(St.AtunPar.Pause_10ms) * 10 && full) {
            // pausing between bursts
        } else {
            LastTuning = now;
            // An error at or above the tolerance starts a new burst. Within the tolerance, the
            // burst is finished with up to two more tunes and then rests.
            if (St.AtunPar.Toler_mU / 1000.0 <= std::fabs(CAbs(rn) - St.AtunPar.Targ_mU / 1000.0)) {
                NTunBurst = 1;
                tune = true;
            } else if (NTunBurst < 3) {
                ++NTunBurst;
                tune = true;
            }
        }
    }
    if (!tune) return;
    KA_AutoTun(Rloa);
    St.StubPos = St.StubTarg;  // the simulated motors arrive at once
    // Reports the time once per click, measured from the positions held in KaStartPos.
    if (WasTune1Click) {
        LastTuneTime = ComputeTuneTime(KaStartPos, St.StubPos);
        if (OnTuneTime) OnTuneTime(LastTuneTime);
        WasTune1Click = false;
    }
    if (OnShowPositions) OnShowPositions();
}

// The time of the longest move, at the in rate when the step count falls and the out rate when it
// rises. Moves of 300, -1000 and 200 at an in rate of 500 give 2.
double TTunerModel::ComputeTuneTime(const TMotPos& StartPos, const TMotPos& StopPos) const
{
    int best = 1;
    int32_t bestAbs = -1;
    for (int i = 1; i <= 3; ++i) {
        int32_t d = int32_t(StopPos[i]) - StartPos[i];
        if (std::abs(d) > bestAbs) {
            bestAbs = std::abs(d);
            best = i;
        }
    }
    int32_t delta = int32_t(StopPos[best]) - StartPos[best];
    Word rate = delta <= 0 ? D.TunSendPar.M_InRate : D.TunSendPar.M_OutRate;
    if (rate == 0) return 0;  // no rate known: no time can be given
    return double(bestAbs) / rate;
}

int32_t TTunerModel::MmToSteps(double Mm) const
{
    double x = std::min(std::max(Mm, 0.0), Dv.FullTravel);
    int64_t s = RoundLim(x / D.TunSendPar.M_MmPerStep, 2147483647.0);
    // The limit is applied again after rounding, so the result stays within the step range; 12.34
    // mm at 0.01 mm per step gives 1234.
    return int32_t(Clamp64(0, s, D.TunSendPar.M_MaxSteps));
}

// One point of the tuning area for the given stub positions. Typ 2 gives the load the tuner
// matches, the conjugate of its output reflection; other types give its input reflection with a
// matched load. Plane moves the point along the lines, by twice their angle because a reflected
// wave passes them twice.
complex TTunerModel::AreaPoint(Byte Typ, Byte Plane, const TMotPos& Pos, double F) const
{
    TSmatrix S = TunerS(Pos, 0);
    const auto& th = Dv.Theta;
    complex rho;
    if (Typ == 2) {
        rho = CConj(S.S[1][1]);
        switch (Plane) {
        case 0: CRot(rho, 2 * th[3]); break;
        case 1: break;
        case 2: CRot(rho, -2 * (th[1] + th[2])); break;
        case 3: CRot(rho, -2 * (th[0] + th[1] + th[2])); break;
        case 4:
            CRot(rho, -2 * (th[1] + th[2]));
            // Without an active transform, plane 4 gives the same point as plane 2, here and in
            // the other branch.
            if (Dev.BilinTransform) rho = Dev.BilinTransform(rho, F, true);
            break;
        default: break;
        }
        rho = LimitMag(rho, D.MaxMag_mU / 1000.0);
    } else {
        rho = S.S[0][0];
        switch (Plane) {
        case 0: CRot(rho, 2 * (th[1] + th[2] + th[3])); break;
        case 1: CRot(rho, 2 * (th[1] + th[2])); break;
        case 2: break;
        case 3: CRot(rho, -2 * th[0]); break;
        case 4:
            if (Dev.BilinTransform) rho = Dev.BilinTransform(rho, F, false);
            break;
        default: break;
        }
    }
    return rho;
}

void TTunerModel::GetRhoArea(Byte Typ, Byte Plane, TRhoArea& Rar, double F)
{
    KA_FillFreqPars(F);
    // Type 0 asks for no outline, but the frequency data has been refreshed by then.
    if (Typ == 0) return;
    int32_t maxSteps = D.TunSendPar.M_MaxSteps;
    auto areaSteps = [&](int k) {
        // Splits the travel into 24 parts: k = 12 of 5000 steps gives 2500. The cap keeps the
        // value within the 16-bit position field.
        return SmallInt(Clamp(0, int32_t(Round(double(k) * maxSteps / 24)), std::min(maxSteps, 32767)));
    };
    // Two outlines, for stubs 1 and 2 and then for stubs 2 and 3, with the remaining stub at zero.
    for (int i = 0; i < 2; ++i) {
        TMotPos pos{};
        int first = i == 0 ? 1 : 2, second = first + 1;
        int cnt = -1;
        auto put = [&]() {
            complex r = AreaPoint(Typ, Plane, pos, F);
            ++cnt;
            // Scaled so that a reflection of 1 becomes 30000 and 0.5 becomes 15000; larger values
            // are limited to 32767.
            Rar[i][cnt][0] = int32_t(RoundLim(r.re * 30000, 32767));
            Rar[i][cnt][1] = int32_t(RoundLim(r.im * 30000, 32767));
        };
        // The four runs go round the edge of the pair's travel: second stub in, first in, second
        // out, first out. That makes 4 * 25 = 100 points per outline, ending where it began, and
        // the corners appear twice.
        for (int k = 0; k <= 24; ++k) { pos[second] = areaSteps(k); put(); }
        for (int k = 0; k <= 24; ++k) { pos[first] = areaSteps(k); put(); }
        for (int k = 24; k >= 0; --k) { pos[second] = areaSteps(k); put(); }
        for (int k = 24; k >= 0; --k) { pos[first] = areaSteps(k); put(); }
    }
}
