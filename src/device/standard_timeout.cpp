/*
 * Estimates how long one device transaction may take. The waveform gives a measuring time B and,
 * when triggered, an extra wait W, both in ms; margins, motor time and sample transfer are added
 * and the sum is limited at the end. Without a ZmWin the default setups are used.
 */
#include "device/standard_timeout.h"
#include "common/numeric_helpers.h"
#include "device/device_object.h"
#include "device/tuner_state.h"

int32_t GetMeaTout(int32_t Tout_ms)
{
    if (Tout_ms > 0) return Tout_ms;
    const TVarPar& V = ZmWin ? ZmWin->VarPar : DefVarPar;
    const TRectif& R = ZmWin ? ZmWin->Rectif : DefRectif;
    const TPulsed& P = ZmWin ? ZmWin->Pulsed : DefPulsed;
    const bool triggered = GetTrgMeth(V.TrgMeth_AccLvl) != 0;
    double B = 0, W = 0;
    switch (V.Waveform) {
    case wfRectified: {
        const double rf = R.RippleFreq < 1 ? 1.0 : double(R.RippleFreq);
        B = 2.0 * R.Periods / rf * 1000 + 16 + 0.169 * R.Nvzoriek;
        W = triggered ? B : 0;
        break;
    }
    case wfPulsed:
        B = P.TsamplUs / 1000.0 + (P.TmaxExpectedMs + 254.0) + 0.111 * P.Nvzoriek;
        W = triggered ? double(P.TmaxExpectedMs) : 0;
        break;
    default: {
        const double fs = V.FsamplCw < 1 ? 1.0 : double(V.FsamplCw);
        B = (int32_t(V.Vrpt) - 1) / fs * 1000 + 4.5 + 0.0448 * V.Vrpt;
        W = 0;
        break;
    }
    }
    double T = B + W + V.IsCntOn * W + 1000;
    T = T + 20;
    const double motTout = TunSendPar.M_TimeOut;
    // With autotune on the motor time-out is added, otherwise it is only a lower limit: T = 1100
    // and 5000 for the motors give 6100 or 5000.
    if (GetAtOn(AtunPar) != 0) T = T + motTout;
    else if (T < motTout) T = motTout;
    if (Tout_ms == -1) {
        if (V.Waveform == wfRectified && R.Bsamples) T = T + 3.5 * R.Nvzoriek;
        else if (V.Waveform == wfPulsed && P.Bsamples) T = T + 3.5 * P.Nvzoriek;
    }
    if (T < 1000) T = 1000;
    return int32_t(RoundLim(T, 65535));
}
