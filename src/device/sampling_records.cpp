/*
 * Fits sampling setups to the device's limits. AdjustSampling clamps the fields of the chosen
 * waveform, gets the duration from them and lets FitSamples settle rate and count. For wfPulsed
 * the window is then computed anew from the fitted pair, because rounding shifts it.
 */
#include "device/sampling_records.h"
#include "common/numeric_helpers.h"

namespace {
TRectif MakeDefRectif()
{
    TRectif r;
    r.RippleFreq = 50;
    r.Periods = 1;
    r.Nvzoriek = 201;
    r.Fvzork = -1;
    r.TcntUs = 2992;
    r.RplPeri_us = -1;
    r.Bsamples = false;
    return r;
}
TPulsed MakeDefPulsed()
{
    TPulsed p;
    p.TsamplUs = 1000;
    p.Nvzoriek = 201;
    p.Fvzork = -1;
    p.TcntUs = 32;
    p.TmaxExpectedMs = 100;
    p.Bsamples = false;
    return p;
}
constexpr double MaxInt32 = 2147483647.0;
} // namespace

const TRectif DefRectif = MakeDefRectif();
const TPulsed DefPulsed = MakeDefPulsed();

int32_t SamplWindowUs(int32_t N, int32_t Fs)
{
    // An unfitted rate (-1) would give a negative or infinite window.
    if (Fs <= 0) return 0;
    // N samples span N - 1 intervals: 201 at 200000 Hz give 1000 us.
    return int32_t(RoundLim(double(N - 1) / Fs * 1000000.0, MaxInt32));
}

void AdjustRectif(TRectif& R)
{
    if (R.RippleFreq == 0) return;  // callers clamp first; never divide by zero
    // At 50 Hz, 1000 periods would last 20 s and are cut to 500.
    if (double(R.Periods) / R.RippleFreq > 10) R.Periods = Word(Trunc(R.RippleFreq * 10.0));
    R.RplPeri_us = int32_t(RoundLim(1000000.0 / R.RippleFreq, MaxInt32));
}

double SamplDuration(TWaveform Wf, TRectif& R, TPulsed& P)
{
    if (Wf == wfRectified) {
        if (R.Fvzork <= 0) return 0;
        return (double(R.Nvzoriek) - 1) / R.Fvzork;
    }
    if (Wf == wfPulsed) {
        // The clamped window is also written back to P.
        P.TsamplUs = Clamp(10, P.TsamplUs, 2147483647);
        return P.TsamplUs / 1000000.0;
    }
    return 0;
}

// N is a copy, so callers may pass the same field as N and Nout.
int32_t FitSamples(int32_t N, int32_t FmaxSmpl, int32_t& Fs, double Duration, Word& Nout,
                   Word& MaxN)
{
    int32_t N1 = Clamp(21, N, 4095);
    int32_t F = int32_t(RoundLim((N1 - 1) / Duration, MaxInt32));
    if (F > FmaxSmpl) {
        Fs = FmaxSmpl;
        // The duration is kept and the count gives way: 0.001 s at 100000 Hz leaves 101 samples,
        // which also becomes MaxN.
        Nout = Word(Clamp(21, int32_t(RoundLim(Duration * Fs + 1, 65535)), 4095));
        MaxN = Nout;
        return 2;
    }
    if (F < 10) {
        Fs = 10;
        // Here the count grows instead: 21 samples over 10 s would need 2 Hz, so 10 Hz takes 101.
        Nout = Word(Clamp(21, int32_t(RoundLim(Duration * 10 + 1, 65535)), 4095));
        MaxN = 4095;
        return 1;
    }
    Fs = F;
    Nout = Word(Clamp(21, int32_t(RoundLim(Duration * F + 1, 65535)), 4095));
    MaxN = 4095;
    return 0;
}

int32_t AdjustSampling(TWaveform Wf, int32_t FmaxSmpl, TRectif& R, TPulsed& P, Word& MaxN)
{
    MaxN = 4095;
    int32_t Result = 0;
    if (Wf == wfRectified) {
        // Must precede AdjustRectif and the division below, which need a nonzero RippleFreq.
        R.RippleFreq = Word(Clamp(1, R.RippleFreq, 10000));
        R.Periods = Word(Clamp(1, R.Periods, 1000));
        AdjustRectif(R);
        double Duration = double(R.Periods) / R.RippleFreq;
        if (FitSamples(R.Nvzoriek, FmaxSmpl, R.Fvzork, Duration, R.Nvzoriek, MaxN) != 0) Result = 1;
        R.TcntUs = Clamp(16, R.TcntUs, 1000000);
        Round16(R.TcntUs);
    } else if (Wf == wfPulsed) {
        double Duration = SamplDuration(wfPulsed, R, P);
        if (FitSamples(P.Nvzoriek, FmaxSmpl, P.Fvzork, Duration, P.Nvzoriek, MaxN) != 0) Result = 2;
        P.TsamplUs = SamplWindowUs(P.Nvzoriek, P.Fvzork);
        P.TmaxExpectedMs = Word(Clamp(1, P.TmaxExpectedMs, 10000));
        P.TcntUs = Clamp(16, P.TcntUs, 1000000);
        Round16(P.TcntUs);
    }
    return Result;
}
