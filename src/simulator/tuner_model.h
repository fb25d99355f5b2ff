#pragma once
// Electrical model of the three-stub tuner and the autotune search that the
// simulated device runs. Works on a tuner description, the tuner state and the
// device object's parts, all held by the caller.
#include "common/complex_math.h"
#include "simulator/tuner_description.h"
#include <array>
#include <functional>

// Quantities derived from the description and from the current frequency.
struct TTunerDerived {
    double FullTravel = 0;   // mm
    double b_mm = 0;
    int PlaneClass = 0;      // 0, 1 or 2
    std::array<double, 4> L{};      // line lengths in m
    double Fnom_Hz = 0;
    double Hyst_rad = 0;
    double Z0c = 0, Kshort = 0;     // coaxial line only
    double fdev = 0;                // %
    double LambdaG = 0;             // m
    std::array<double, 10> c1{}, c2{};
    std::array<double, 4> Theta{};
    std::array<TSmatrix, 4> Line{};
    TSmatrix Szero;
    TSmatrix Sstub0;
    double Phi0 = 0;
    double Omega = 0, LambdaGs = 0, Rshort = 0;
    int StubPairMode = 0;           // 0 stubs 1 and 2, 1 stubs 2 and 3
};

// Border points of the realizable or matchable area: per stub pair 100 points
// of (re, im) scaled by 30000.
using TRhoArea = std::array<std::array<std::array<int32_t, 2>, 100>, 2>;

// Sum of C[k] x^k for k = 0..N (Horner); 0 when N > 16.
double PolyVal(const double* C, int N, double X);

class TTunerModel {
public:
    TTunerModel(TTunerDescr& D, TTunerState& St, TModelDevice& Dev);

    void KA_MdlDerivedData();
    void KA_FillFreqPars(double F);
    // One stub at insertion X mm.
    TSmatrix StubS(double X) const;
    // The three stubs at positions in steps; kind 1 adds the output line, 2 the line
    // to the reference plane, 0 nothing.
    TSmatrix TunerS(int32_t P1, int32_t P2, int32_t P3, int Kind) const;
    TSmatrix TunerS(const TMotPos& P, int Kind) const { return TunerS(P[1], P[2], P[3], Kind); }

    // New stub targets that match the load RhoL.
    void KA_AutoTun(const complex& RhoL);
    int ChooseStubPair(const complex& Rho3);
    complex FindStubForMag(double R) const;
    void SearchStubPair(const complex& Rho3);
    void AdjustToTarget(const complex& Rho3, double Tol, double Targ);

    // The autotune decision of one record. Noise gives the measurement noise of
    // the reflection (drawn once per decision while the tuner is enabled).
    void AutotuneStep(const complex& Rinp, const complex& Rloa,
                      const std::function<complex()>& Noise);

    double ComputeTuneTime(const TMotPos& StartPos, const TMotPos& StopPos) const;
    int32_t MmToSteps(double Mm) const;
    void GetRhoArea(Byte Typ, Byte Plane, TRhoArea& Rar, double F);

    TTunerDerived Dv;

    // Autotune state of the model window.
    Word NTunBurst = 1;
    uint32_t LastTuning = 0;
    bool Btune1 = false;
    bool MotRunning = false, GoDirect = false;
    bool WasTune1Click = false;
    TMotPos KaStartPos{};
    double LastTuneTime = 0;  // s, of the last single tune

    // Notices for the windows (all optional).
    std::function<void()> OnDerived;          // the device identity changed
    std::function<void()> OnShowPositions;    // the stubs moved
    std::function<void(double)> OnTuneTime;   // seconds of a single tune

    TTunerDescr& D;
    TTunerState& St;
    TModelDevice& Dev;

private:
    // The steps of SearchStubPair.
    void PreparePairSearch(const complex& Rho3);
    void CoarsePairSearch(int N, double Step, int& I1, int& I2);
    void RefinePair(double Step1, double Step2, double MinStep, double& X1, double& X2);
    void BestOfFourPairs(double X1a, double X1b, double X2a, double X2b, int& B1, int& B2);
    void SetPairTargets(double X1, double X2);
    double PairMatchCost(double X1, double X2);
    complex AreaPoint(Byte Typ, Byte Plane, const TMotPos& Pos, double F) const;
    // Pair search state
    complex A_, B_;
    TSmatrix PairLine_;
    complex Gamma1_;
    TSmatrix M_;
};
