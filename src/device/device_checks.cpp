#include "device/device_checks.h"
#include "common/numeric_helpers.h"
#include "device/device_object.h"

namespace {
const TFixPar& Fix() { return ZmWin ? ZmWin->FixPar : DefFixPar; }
const TVarPar& Var() { return ZmWin ? ZmWin->VarPar : DefVarPar; }
} // namespace

Word MaxFdeltaMHz() { return Word(Clamp(0, Fix().FnominKHz / 2000, 65535)); }

Word TrimFdeltaMHz(int32_t fd_MHz) { return Word(Clamp(1, fd_MHz, MaxFdeltaMHz())); }

int32_t TrimFsubstKHz(int32_t fsusbst_kHz)
{
    // In 64 bits: a nominal frequency near the top of the 32-bit range plus the
    // tolerance must not wrap.
    const int64_t nom = Fix().FnominKHz;
    const int64_t tol = int64_t(Var().FdeltaMHz) * 1000;
    const int64_t r = Clamp64(nom - tol, fsusbst_kHz, nom + tol);
    return int32_t(Clamp64(INT32_MIN, r, INT32_MAX));
}

void AskFsubstKHz(int32_t Asked)
{
    if (!ZmWin) return;
    ZmWin->FsubstKHzAsked = Asked;
    ZmWin->VarPar.FsubstKHz = ZmWin->FsubstKHzBound = TrimFsubstKHz(Asked);
}

int32_t KeptFsubstKHz()
{
    const int32_t now = Var().FsubstKHz;
    return ZmWin && now == ZmWin->FsubstKHzBound ? ZmWin->FsubstKHzAsked : now;
}

TWaveform AdjustWaveform(TWaveform wf) { return wf; }

int32_t GetTcountMinRecommended_us()
{
    // Hz in double: 2.45 GHz does not fit a 32-bit integer.
    const double fminHz = Fix().FnominKHz * 1000.0 - Var().FdeltaMHz * 1000000.0;
    if (!(fminHz > 0)) return 1000;
    return int32_t(RoundLim(Fix().Divider * 1e5 / 4e-6 / fminHz, 1073741823));
}
