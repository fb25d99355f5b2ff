// The counter items of the "&Zelto" menu: counter switch, counting times,
// frequency tolerance and substitute frequency.
#include "app/tools/signal_commands/signal_commands.h"
#include "device/command_reports.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "common/frequency.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/quantity_texts.h"
#include "device/command_layer.h"
#include "device/device_checks.h"
#include "device/device_object.h"

namespace {

// Each menu handler follows one path: check that a device exists and the command is not refused,
// ask for a value, send it, and report the result. The values live in the device object ZmWin, and
// an unchanged answer sends nothing. The counting times are stored before sending and put back
// when the device refuses them, whereas the two frequencies go straight to set_freq_par.
// miCntTimeClick picks the counting time that belongs to the current waveform.
const QString CountTime = QStringLiteral("Count Time");

int32_t AskCountTime(const QString& Prompt, int32_t Current)
{
    // The answer is kept within 16 to 1000000 microseconds for all waveforms; the recommendations
    // in the prompts are advice and do not narrow this range.
    return InputIntClamp(Prompt, Current, 16, 1000000);
}

} // namespace

void miCntOnClick(const TFormMngr& Forms)
{
    if (!ZmWin || CommandRefused(56, QStringLiteral("Counter ON/OFF"))) return;
    // 1 - IsCntOn turns 0 into 1 and 1 into 0. The stored CW counting time is sent along
    // unchanged.
    if (SetCounter(Forms, ZmWin->VarPar.TcountCw, Byte(1 - ZmWin->VarPar.IsCntOn)) != 0) CurrentPrompts().Beep();
}

void miCntTimeClick(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms)
{
    if (!ZmWin) return;
    if (ZmWin->VarPar.Waveform == wfCw)
        EnterAndSetCwCountTime(Forms);
    else
        EnterAndSetWformCountTime(Items, Displays);
}

void EnterAndSetCwCountTime(const TFormMngr& Forms)
{
    if (!ZmWin || CommandRefused(56, CountTime)) return;
    TVarPar& vp = ZmWin->VarPar;
    const QString prompt = QStringLiteral("Recommended min counting time for full accuracy:  ")
                           + TimeUsToStr(GetTcountMinRecommended_us(), 7) + QStringLiteral("\r\n\r\n")
                           + QStringLiteral("Frequency counting time in microseconds for CW mode");
    const int32_t old = vp.TcountCw;
    vp.TcountCw = AskCountTime(prompt, old);
    if (vp.TcountCw == old) return;
    const int32_t r = SetCounter(Forms, vp.TcountCw, vp.IsCntOn);
    // The new time was stored before the command, so a failure must bring the old one back or the
    // program would show a time the device did not take.
    if (r != 0) ZmWin->VarPar.TcountCw = old;
    ShowCmdResult(CountTime, r);
}

void EnterAndSetWformCountTime(const TMainItems& Items, TMainDisplays& Displays)
{
    if (!ZmWin || CommandRefused(53, CountTime)) return;
    // Stays null for a waveform that is neither rectified nor pulsed, and the function then ends
    // without asking.
    int32_t* tcnt = nullptr;
    QString prompt;
    if (ZmWin->VarPar.Waveform == wfRectified) {
        TRectif& r = ZmWin->Rectif;
        // Without a ripple frequency there is no period to compute; the stored one stands.
        const double period = r.RippleFreq > 0 ? 1000000.0 / r.RippleFreq : double(r.RplPeri_us);
        // The period is stored before the question, so it is refreshed even if the counting time
        // stays the same.
        r.RplPeri_us = int32_t(Round(period));
        // Three quarters of half a ripple period: 100 Hz gives a period of 10000 us and a
        // recommended maximum of 3750 us.
        const int32_t max = int32_t(Round(0.75 * period / 2));
        prompt = QStringLiteral("Note: Ripple Period = ") + TimeUsToStr(r.RplPeri_us, 7) + QStringLiteral("\r\n")
                 + QStringLiteral("Recommended max counting time: ") + TimeUsToStr(max, 7)
                 + QStringLiteral("\r\n\r\n") + QStringLiteral("Frequency counting time in microseconds for Rectified waveform");
        tcnt = &r.TcntUs;
    } else if (ZmWin->VarPar.Waveform == wfPulsed) {
        prompt = QStringLiteral("Note: The counting time should be lower than the expected pulse width.\r\n\r\n"
                                "Frequency counting time in microseconds for Pulsed waveform");
        tcnt = &ZmWin->Pulsed.TcntUs;
    }
    if (!tcnt) return;
    const int32_t old = *tcnt;
    *tcnt = AskCountTime(prompt, old);
    if (*tcnt == old) return;
    // The message is built from the stored waveform settings, so the new time has to be in place
    // before the call and is taken back if it fails.
    if (ZmSendWform_Msg(Items, Displays, -1, true, CountTime, true) != 0) *tcnt = old;
}

void miFTolerClick()
{
    const QString caption = QStringLiteral("Set Frequency Tolerance");
    if (!ZmWin || CommandRefused(6, caption)) return;
    // The input works in units of 10 Hz, so 1 MHz is 100000 units. A tolerance of 5 MHz is offered
    // as 500000, and the division below drops any fraction of a MHz.
    const int32_t def = HzToFreLong(double(ZmWin->VarPar.FdeltaMHz) * 1e6);
    bool bad = false;
    const int32_t f = InputFreLong(QStringLiteral("Enter maximal deviation of counted frequency from nominal\r\n"
                                                  "to be accepted as valid"),
                                   def, 100000, int32_t(MaxFdeltaMHz()) * 100000, true, bad);
    if (f == def) return;
    // Whole MHz.
    ShowCmdResult(caption, set_freq_par(6, f / 100000, true));
}

void miFsubstClick()
{
    const QString caption = QStringLiteral("Set Substitute Frequency");
    if (!ZmWin || CommandRefused(7, caption)) return;
    const TVarPar& vp = ZmWin->VarPar;
    const double nominHz = double(ZmWin->FixPar.FnominKHz) * 1000.0, deltaHz = double(vp.FdeltaMHz) * 1e6;
    // The allowed band is the nominal frequency plus and minus the tolerance: 2450000 kHz with 10
    // MHz gives 2440 to 2460 MHz.
    const int32_t lo = HzToFreLong(nominHz - deltaHz), hi = HzToFreLong(nominHz + deltaHz);
    const int32_t current = vp.FsubstKHz * 100;
    // A stored frequency outside the band, for example after the tolerance was reduced, is moved
    // to the nearest limit before it is offered.
    const int32_t def = Clamp(lo, current, hi);
    int32_t f = def;
    for (;;) {
        bool bad = false;
        f = InputFreLong(QStringLiteral("Enter substitute frequency ZELTO should send\r\nin case of disabled counter"),
                         def, lo, hi, false, bad);
        if (!bad) break;
        ShowMessage(QStringLiteral("Error: Bad input or out of bounds.\r\nPlease re-enter."));
    }
    // Compared with the stored value, not with the offered one: accepting a default that was moved
    // into the band still sends it.
    if (f == current) return;
    // Whole kHz.
    ShowCmdResult(caption, set_freq_par(7, f / 100, true));
}
