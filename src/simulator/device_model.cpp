/*
 * Builds simulated measurement records in the serial layout, either from a modelled load or from
 * rows of a results file. For a modelled load each call draws power, then frequency and
 * reflection, lets the tuner model take an autotune step, and packs the outcome with a closing
 * byte sum. The order matters, because the power step decides whether a sample lies inside a pulse
 * and the reflection step reads that. The counter smpl carries the place within a sampled burst
 * from call to call. File rows skip the modelling and set the stubs directly.
 */
#include "simulator/device_model.h"
#include "common/frequency.h"
#include "common/numeric_helpers.h"
#include "platform/clock.h"
#include "simulator/two_port.h"
#include <cmath>
#include <memory>
#include <random>

namespace {

complex PolarDeg(double Mag, double Deg)
{
    double a = Deg * M_PI / 180.0;
    return Cmplx(Mag * std::cos(a), Mag * std::sin(a));
}

void PutWord(Byte* P, uint32_t V)
{
    P[0] = Byte(V & 0xFF);
    P[1] = Byte((V >> 8) & 0xFF);
}

// Each part is stored as a signed 16-bit count of 1/4096, low byte first: 0.2 becomes 819. The
// limit holds values just under 8 in magnitude.
void PutRho(Byte* P, const complex& R)
{
    PutWord(P, uint32_t(int32_t(RoundLim(R.re * 4096, 32767))));
    PutWord(P + 2, uint32_t(int32_t(RoundLim(R.im * 4096, 32767))));
}

// Temperature in 0.1 degrees, held at the limits of the signed 16-bit field.
uint32_t TempField(double T) { return uint32_t(int32_t(RoundLim(T * 10, 32767))); }

void DefaultPause(int32_t Cycles)
{
    // The volatile sink keeps the compiler from dropping the loop, and the 64-bit count keeps
    // Cycles * 1000 from overflowing.
    volatile double sink = 0;
    for (int64_t i = 0; i < int64_t(Cycles) * 1000; ++i) sink = sink + std::log(3.14);
}

} // namespace

// Picks the exponent that leaves a mantissa of 1000 to 10000 for powers above 0.01. For example,
// 25000 gives e = 1, mantissa 2500 and exponent byte 11. Smaller powers keep e = -6 and lose
// digits.
void PackPower(double P, Word& Mantissa, Byte& ExpByte)
{
    P = ClampD(0, P, 1e7);
    static const double lim[10] = {1e7, 1e6, 1e5, 1e4, 1000, 100, 10, 1, 0.1, 0.01};
    int e = -6;
    for (int i = 0; i < 10; ++i)
        if (P > lim[i]) {
            e = 4 - i;
            break;
        }
    Mantissa = Word(Clamp64(0, Round(P / std::pow(10.0, e)), 65535));
    ExpByte = Byte(e + 10);
}

double RectifShape(double X)
{
    double a = X + 0.05;
    double b = 2 * M_PI * a;
    double e = std::sin(b) + std::sin(3 * b) * 0.03 / (a * a + 0.08);
    e = std::max(e, 0.0);
    return e * e * 1.15;
}

double PulseShape(double X)
{
    const double A = std::exp(-25.0), B = std::exp(-37.5);
    const double g = (1 - A) / (1 - B * A);
    double c = X - 0.05;
    if (c < 0) c += 1;
    if (c >= 0.25) return g * std::exp(-(c - 0.25) / 0.02);
    return B * g + (1 - std::exp(-c / 0.01)) * (1 - B * g);
}

double AnimStep1D(double& Start, double& Stop, bool Reverse, double Step, double Cur)
{
    // A step longer than the whole range cannot move, so the value stays at Start.
    if (Step > std::fabs(Stop - Start)) return Start;
    double next;
    bool past;
    if (Stop > Start) {
        next = Cur < Start - 1e-6 ? Start : Cur + Step;
        past = next > Stop + 1e-6;
    } else {
        next = Cur > Start + 1e-6 ? Start : Cur - Step;
        past = next < Stop - 1e-6;
    }
    if (!past) return next;
    // Swapping changes the caller's limits, so the next call runs the other way: 0 to 10 by 4 with
    // Reverse gives 0, 4, 8, 10, 6, 2, 0.
    if (Reverse) SwapD(Start, Stop);
    return Start;
}

TZeModel::TZeModel(TTunerDescr& D, TTunerState& St, TModelDevice& Dev,
                   std::function<double()> Uniform)
    : Tuner(D, St, Dev)
{
    SetRandom(std::move(Uniform));
    BusyPause = DefaultPause;
    Tuner.D.MaxMag_mU = 1000;
    SimulRo = PolarDeg(Mg11, Faza);
}

void TZeModel::SetRandom(std::function<double()> Uniform)
{
    if (Uniform) {
        uniform_ = std::move(Uniform);
        return;
    }
    // The generator is held by a shared pointer, so copies of the function continue one sequence.
    auto gen = std::make_shared<std::mt19937>(uint32_t(CurrentClock().NanoCount()));
    uniform_ = [gen]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

double TZeModel::U() { return uniform_(); }

bool TZeModel::IsSampled() const
{
    const TModelDevice& d = Tuner.Dev;
    return (d.VarPar.Waveform == wfRectified && d.Rectif.Bsamples) ||
           (d.VarPar.Waveform == wfPulsed && d.Pulsed.Bsamples);
}

int32_t TZeModel::SamplesPerBurst() const
{
    const TModelDevice& d = Tuner.Dev;
    return d.VarPar.Waveform == wfRectified ? d.Rectif.Nvzoriek : d.Pulsed.Nvzoriek;
}

// Advances the burst counter: with 4 samples it runs 0, 1, 2, 3, -1 and back to 0, where -1 marks
// the closing record after the samples.
void TZeModel::SetSmpl(bool Nuluj)
{
    if (Nuluj) {
        smpl = 0;
        return;
    }
    if (!IsSampled()) return;
    smpl = smpl == SamplesPerBurst() - 1 ? -1 : smpl + 1;
}

complex TZeModel::NoiseRho(SmallInt Avg, double Radius)
{
    double r = std::fabs(Radius);
    if (!(r > 0)) return Cmplx(0, 0);
    double u1 = U();
    double u2 = U();
    double avg = Avg > 0 ? Avg : 1;
    return PolarDeg((u1 - 0.5) * 2 * r / std::sqrt(avg), (u2 - 0.5) * 360);
}

double TZeModel::SimPower(SmallInt Avg)
{
    TModelDevice& d = Tuner.Dev;
    double base = Pow;
    if (IsSampled() && smpl >= 0) {
        // Here n is samples per period: 50 samples over 2 periods give 25, so sample 30 falls at x
        // = 0.2 of the second period.
        double n = d.VarPar.Waveform == wfRectified
                       ? double(d.Rectif.Nvzoriek) / std::max<int>(d.Rectif.Periods, 1)
                       : double(d.Pulsed.Nvzoriek);
        double q = n > 0 ? smpl / n : 0;
        double x = q - std::floor(q);
        double s = d.VarPar.Waveform == wfRectified ? RectifShape(x) : PulseShape(x);
        PValid = s > 0.1;
        base = s * Pow;
    }
    double avg = Avg > 0 ? Avg : 1;
    // The noise scales with Pow and not with the pulse level, up to Puncert percent either way
    // before averaging.
    double P = base * d.UserPowCorr + (U() - 0.5) * Pow * Puncert * 0.02 / std::sqrt(avg);
    if (P < 0) P = 0;
    d.TestDataVn = {0.2, 0.4, 0.6, 0.8};
    return P;
}

double TZeModel::SimFrequency()
{
    const TModelDevice& d = Tuner.Dev;
    FreErrB = 0;
    double f = 0;
    bool ok = false;
    if (d.VarPar.IsCntOn == 1) {
        f = f_Hz * (1 + 0.02 * Funcert * (U() - 0.5));
        double nom = d.FixPar.FnominKHz * 1000.0;
        double w = d.VarPar.FdeltaMHz * 1e6;
        ok = f >= nom - w && f <= nom + w;
    }
    // With the counter off, or a frequency outside the nominal band, the substitute frequency is
    // used and flagged.
    if (!ok) {
        f = d.VarPar.FsubstKHz * 1000.0;
        FreErrB = 1;
    }
    Tuner.KA_FillFreqPars(f);
    return f;
}

double TZeModel::SimTemperature()
{
    double T = Temp + (U() - 0.5) * 2 * Tuncert;
    TempErrB = T < 5 ? 4 : (T > 55 ? 8 : 0);
    return T;
}

void TZeModel::AnimStep()
{
    if (!NoSpiral) AnimRho.Ma = AnimStep1D(AnimRho.R1, AnimRho.R2, ReverseMag, AnimRho.Rstep, AnimRho.Ma);
    AnimRho.Fa = AnimStep1D(AnimRho.F1, AnimRho.F2, ReversePha, AnimRho.Fstep, AnimRho.Fa);
}

complex TZeModel::AnimRhoNow()
{
    // Counting from 0 gives the start position its full share: with MeasPerPosit 3, the first step
    // comes on the fourth call.
    if (AnimRho.i_meas != 0 && AnimRho.i_meas == AnimRho.MeasPerPosit) {
        AnimStep();
        AnimRho.i_meas = 1;
    } else {
        ++AnimRho.i_meas;
    }
    return CAdd(AnimRho.RhoC, PolarDeg(AnimRho.Ma, AnimRho.Fa));
}

complex TZeModel::SimInputRho(SmallInt Avg)
{
    const TTunerDerived& dv = Tuner.Dv;
    complex rho = AnimRho.Active ? AnimRhoNow() : SimulRo;
    // The wave passes the added line twice, so a quarter wavelength turns the phase by -180
    // degrees.
    if (AddLine) CRot(rho, -4 * M_PI * AddLineLength / dv.LambdaG);
    rho = CAdd(rho, NoiseRho(Avg, Runcert));
    complex rin = InputRho(rho, Tuner.TunerS(Tuner.St.StubPos, 1));
    complex rm;
    if (dv.PlaneClass != 0) {
        rm = LoadRho(rin, dv.Szero);
    } else {
        rm = rin;
        CRot(rm, -2 * dv.Theta[0]);
    }
    if (IsSampled() && smpl >= 0 && !PValid) rm = NoiseRho(Avg, Runcert);  // between pulses
    return rm;
}

// Undoes the reference plane shift at the end of SimInputRho, then removes the tuner. Both methods
// must use the same plane data and stub positions.
void TZeModel::InputToLoadRho(const complex& Rm, complex& Rinp, complex& Rloa)
{
    const TTunerDerived& dv = Tuner.Dv;
    if (dv.PlaneClass != 0) {
        Rinp = InputRho(Rm, dv.Szero);
    } else {
        Rinp = Rm;
        CRot(Rinp, 2 * dv.Theta[0]);
    }
    // With the output line, so that the load is the DUT itself: the tune refers it to
    // stub 3 on its own, and the record carries the reflection the user set.
    Rloa = LoadRho(Rinp, Tuner.TunerS(Tuner.St.StubPos, 1));
}

void TZeModel::GetFreAndRo(SmallInt Avg, double& F, complex& Rinp, complex& Rloa)
{
    F = SimFrequency();
    complex rm = SimInputRho(Avg);
    InputToLoadRho(rm, Rinp, Rloa);
}

int32_t TZeModel::GetMobBytesAndTune(SmallInt Avg, TMdoBuf& Mdo)
{
    if (DutType == dutFile) return FileRecord(Mdo);
    TModelDevice& d = Tuner.Dev;
    double P = SimPower(Avg);
    // Sums the burst's sample powers so that the closing record of a rectified burst carries their
    // mean.
    if (smpl == 0) Paver = P;
    else if (smpl >= 1) Paver += P;
    else if (d.VarPar.Waveform == wfRectified && d.Rectif.Nvzoriek > 0) P = Paver / d.Rectif.Nvzoriek;

    double f = 0;
    complex rinp, rloa;
    GetFreAndRo(Avg, f, rinp, rloa);
    Tuner.AutotuneStep(rinp, rloa, [this, Avg]() { return NoiseRho(Avg, Runcert); });
    double T = SimTemperature();

    Mdo.fill(0);
    const bool sampled = IsSampled();
    const int32_t N = SamplesPerBurst();
    Byte kind = 0, err = 0;
    if (sampled) {
        if (smpl == 0) kind = 1;
        else if (smpl > 0 && smpl < N - 1) kind = 2;
        else if (smpl >= 0 && smpl + 1 == N) kind = 3;
    } else {
        err = ErrByte;
        SetBit(5, err, FreErrB != 0);
        SetBit(2, err, TempErrB == 4);
        SetBit(3, err, TempErrB == 8);
    }
    Mdo[0] = Byte(0x3C | kind);
    Mdo[1] = err;
    Word man;
    Byte ex;
    PackPower(P, man, ex);
    // The mantissa goes high byte first, unlike the fields written by PutWord.
    Mdo[2] = Byte(man >> 8);
    Mdo[3] = Byte(man & 0xFF);
    Mdo[4] = ex;
    PutWord(&Mdo[5], TempField(T));
    Mdo[7] = 255;
    PutRho(&Mdo[8], rinp);
    int32_t fl = HzToFreLong(f);
    PutWord(&Mdo[12], uint32_t(fl));
    PutWord(&Mdo[14], uint32_t(fl) >> 16);
    PutRho(&Mdo[16], rloa);
    int n = 20;
    // The sample number shifts the motor part by two bytes, so the record grows from 29 to 31
    // bytes, the full buffer.
    if (kind != 0 && smpl >= 0) {
        PutWord(&Mdo[20], uint32_t(smpl));
        n = 22;
    }
    // Must follow the last use of the current sample number; the pause test below sees the
    // advanced counter and so waits once per burst, after its closing record.
    SetSmpl(false);
    const int32_t maxSteps = Tuner.D.TunSendPar.M_MaxSteps;
    for (int i = 1; i <= 3; ++i, n += 2)
        PutWord(&Mdo[n], uint32_t(Clamp(0, Tuner.St.StubPos[i], maxSteps)));
    Mdo[n++] = 119;
    Mdo[n++] = 0;
    Byte sum = 0;
    for (int i = 0; i < n; ++i) sum = Byte(sum + Mdo[i]);
    Mdo[n++] = sum;

    if ((!sampled || smpl == 0) && WaitCyclesCount > 0 && BusyPause) BusyPause(WaitCyclesCount);
    return n;
}

// Sends the next row of ResArray, or returns 0 with a cleared buffer when there are none. It also
// overwrites Temp and the tuner's stub positions.
int32_t TZeModel::FileRecord(TMdoBuf& Mdo)
{
    Mdo.fill(0);
    if (ResArray.empty()) return 0;
    if (nFileRes < 0 || nFileRes >= int32_t(ResArray.size())) nFileRes = 0;
    const TFileResults& r = ResArray[size_t(nFileRes)];
    double f = r.f_MHz * 1e6;
    Tuner.KA_FillFreqPars(f);
    complex rinp = PolarDeg(r.Mag, r.Pha_dg);
    complex rloa = PolarDeg(r.MagL, r.PhaL_dg);
    Temp = r.Temp_C;
    const TTunSendPar& T = Tuner.D.TunSendPar;
    for (int i = 1; i <= 3; ++i) {
        // Millimetres become whole steps, so 10 mm at 0.01 mm per step is 1000; a step size of
        // zero gives position 0.
        int64_t s = T.M_MmPerStep > 0 ? RoundLim(r.St_mm[size_t(i - 1)] / T.M_MmPerStep, 2147483647.0) : 0;
        Tuner.St.StubPos[i] = SmallInt(Clamp64(0, s, std::min<int32_t>(T.M_MaxSteps, 32767)));
    }
    if (Tuner.OnShowPositions) Tuner.OnShowPositions();

    Word man, pman;
    Byte ex, pex;
    PackPower(r.Pi_W, man, ex);
    PackPower(r.Pr_W, pman, pex);
    Mdo[0] = Byte(0x3C | 0x40);
    Mdo[1] = r.Err;
    Mdo[2] = Byte(man >> 8);
    Mdo[3] = Byte(man & 0xFF);
    Mdo[4] = ex;
    PutWord(&Mdo[5], TempField(Temp));
    // Pr_W travels split: its exponent here, its mantissa in bytes 20 and 21.
    Mdo[7] = pex;
    PutRho(&Mdo[8], rinp);
    int32_t fl = HzToFreLong(f);
    PutWord(&Mdo[12], uint32_t(fl));
    PutWord(&Mdo[14], uint32_t(fl) >> 16);
    PutRho(&Mdo[16], rloa);
    PutWord(&Mdo[20], pman);
    int n = 22;
    for (int i = 1; i <= 3; ++i, n += 2)
        PutWord(&Mdo[n], uint32_t(Clamp(0, Tuner.St.StubPos[i], T.M_MaxSteps)));
    Mdo[n++] = 119;
    Mdo[n++] = 0;
    Byte sum = 0;
    for (int i = 0; i < n; ++i) sum = Byte(sum + Mdo[i]);
    Mdo[n++] = sum;

    // The index wraps before the callback runs, so the callback finds the next row already chosen.
    if (++nFileRes >= int32_t(ResArray.size())) {
        nFileRes = 0;
        if (OnFileEnd) OnFileEnd();
    }
    return n;
}
