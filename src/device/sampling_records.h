#pragma once
// Sampling setups of the rectified and pulsed waveforms and the routines that fit
// them to the device's limits.
#include "device/device_types.h"
#include "device/record_io.h"

struct TRectif {
    Word RippleFreq = 0;      // ripple frequency of the rectified supply, Hz
    Word Periods = 0;         // ripple periods to sample
    Word Nvzoriek = 0;        // number of samples
    int32_t Fvzork = 0;       // sampling frequency in Hz; -1 = not yet fitted
    int32_t TcntUs = 0;       // counting time, a multiple of 16
    int32_t RplPeri_us = 0;   // ripple period; set by AdjustRectif
    bool Bsamples = false;    // transfer the individual samples

    static constexpr int Size = 19;
    struct Off {
        static constexpr int RippleFreq = 0, Periods = 2, Nvzoriek = 4, Fvzork = 6, TcntUs = 10,
                             RplPeri_us = 14, Bsamples = 18;
    };
    static_assert(Off::Bsamples + 1 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U16(Off::RippleFreq, r.RippleFreq);
        io.U16(Off::Periods, r.Periods);
        io.U16(Off::Nvzoriek, r.Nvzoriek);
        io.S32(Off::Fvzork, r.Fvzork);
        io.S32(Off::TcntUs, r.TcntUs);
        io.S32(Off::RplPeri_us, r.RplPeri_us);
        io.Bool(Off::Bsamples, r.Bsamples);
    }
    ZEL_RECORD_BYTES(TRectif)
};

struct TPulsed {
    int32_t TsamplUs = 0;       // sampling window in microseconds
    Word Nvzoriek = 0;          // number of samples
    int32_t Fvzork = 0;         // sampling frequency in Hz; -1 = not yet fitted
    int32_t TcntUs = 0;         // counting time in microseconds
    Word TmaxExpectedMs = 0;    // longest expected pulse period
    bool Bsamples = false;

    static constexpr int Size = 17;
    struct Off {
        static constexpr int TsamplUs = 0, Nvzoriek = 4, Fvzork = 6, TcntUs = 10,
                             TmaxExpectedMs = 14, Bsamples = 16;
    };
    static_assert(Off::Bsamples + 1 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.S32(Off::TsamplUs, r.TsamplUs);
        io.U16(Off::Nvzoriek, r.Nvzoriek);
        io.S32(Off::Fvzork, r.Fvzork);
        io.S32(Off::TcntUs, r.TcntUs);
        io.U16(Off::TmaxExpectedMs, r.TmaxExpectedMs);
        io.Bool(Off::Bsamples, r.Bsamples);
    }
    ZEL_RECORD_BYTES(TPulsed)
};

extern const TRectif DefRectif;
extern const TPulsed DefPulsed;

// Window of N samples at Fs Hz in microseconds; 0 when Fs is not fitted yet (<= 0).
int32_t SamplWindowUs(int32_t N, int32_t Fs);
// Limits Periods to ten seconds of ripple and sets RplPeri_us; RippleFreq must be >= 1.
void AdjustRectif(TRectif& R);
// Sampling duration in seconds of waveform 1 or 2; 0 for an unfitted rate.
double SamplDuration(TWaveform Wf, TRectif& R, TPulsed& P);
// Fits a sample count and sampling frequency to Duration: 0 fitted, 1 raised to the
// lowest rate, 2 limited by FmaxSmpl.
int32_t FitSamples(int32_t N, int32_t FmaxSmpl, int32_t& Fs, double Duration, Word& Nout,
                   Word& MaxN);
// Checks and completes the sampling record of Wf: 0 ok, 1 or 2 when a limit was hit.
int32_t AdjustSampling(TWaveform Wf, int32_t FmaxSmpl, TRectif& R, TPulsed& P, Word& MaxN);
