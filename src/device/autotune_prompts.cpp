/*
 * Changes autotune settings by prompt, toggle or reset to defaults. A new value goes into the
 * shared AtunPar or SrchStp first, is then sent, and is put back if its command returns non-zero.
 * PromptAndSend carries this sequence for the numeric settings, while the toggle and the defaults
 * follow it by hand.
 */
#include "device/autotune_prompts.h"
#include "common/input_dialogs.h"
#include "device/command_reports.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"

namespace {

// Asks for a new value of Field (shown as Field x Scale), stores answer div Scale,
// sends it with Send and reports under Name; an unchanged answer sends nothing.
template <class T, class SendFn>
void PromptAndSend(T& Field, int32_t Scale, const char* Prompt, int32_t Lo, int32_t Hi,
                   const char* Name, SendFn Send)
{
    const T old = Field;
    const int32_t shown = int32_t(old) * Scale;
    const int32_t v = InputIntClamp(QString::fromLatin1(Prompt), shown, Lo, Hi);
    if (v == shown) return;
    // Stored before sending because send_at_params is given no value, so the new one has to be in
    // AtunPar by then. The division drops the remainder: with Scale 10 an answer of 57 is stored
    // as 5.
    Field = T(v / Scale);
    const int32_t r = Send(Field);
    ShowCmdResult(QString::fromLatin1(Name), r);
    if (r != 0) Field = old;
}

template <class T>
void PromptAt(T& Field, int32_t Scale, const char* Prompt, int32_t Lo, int32_t Hi, const char* Name)
{
    PromptAndSend(Field, Scale, Prompt, Lo, Hi, Name, [](T) { return send_at_params(true); });
}

} // namespace

void AtSetTarget()
{
    PromptAt(AtunPar.Targ_mU, 1, "Reflection coefficient target (Mag in milliunits) ", 0, 1000, "Target");
}

void AtSetToler()
{
    PromptAt(AtunPar.Toler_mU, 1, "Reflection coefficient tolerance (Mag in milliunits) ", 0, 1000,
             "Tolerance");
}

void AtSetTuningPause()
{
    // The limits are in milliseconds, as shown to the user; 2550 is stored as 255.
    PromptAt(AtunPar.Pause_10ms, 10,
             "Tuning pause (ms):\r\n(Minimal delay between consecutive tuning steps)", 0, 2550,
             "Tuning pause");
}

void AtSetSmooth()
{
    PromptAt(AtunPar.Smooth, 1,
             "Smoothing count\r\n(Number of averaged measurements for one tuning step)", 1, 255,
             "Smoothing count");
}

void AtSetDelay()
{
    PromptAt(AtunPar.Delay5b, 1, "Tuning delay after microwave power onset.\r\nUnit defined in Tun.cfg.",
             0, 31, "Tuning delay");
}

void AtSetHyst()
{
    // Hysteresis lives outside AtunPar and has its own command, which takes the value directly.
    PromptAndSend(SrchStp.HystDg, 1, "Hysteresis for stubs 1-3 swapping (degrees) ", 0, 255,
                  "Hysteresis", [](Byte v) { return set_hyst(v, true); });
}

void AtToggleWaitRF()
{
    const Byte old = AtunPar.WaitRF;
    AtunPar.WaitRF = old ? 0 : 1;
    const int32_t r = send_at_params(true);
    ShowCmdResult(QStringLiteral("Wait for RF"), r);
    if (r != 0) AtunPar.WaitRF = old;
}

void AtSetDefaults()
{
    if (!AskYesNo(QStringLiteral("Set autotune parameters to defaults") +
                  QStringLiteral("\r\n(except Max tune Mag) ")))
        return;
    const TAutoTun oldAt = AtunPar;
    const Byte oldHyst = SrchStp.HystDg;
    AtunPar = DefAutoTun;
    // The current on state is carried over before sending, so loading the defaults does not switch
    // autotune on or off.
    SetAtOn(AtunPar, GetAtOn(oldAt));
    int32_t r = send_at_params(true);
    if (r != 0) {
        AtunPar = oldAt;
    } else {
        // Reached only after the first command succeeded. If this one fails, the hysteresis alone
        // goes back and AtunPar keeps the defaults already sent.
        SrchStp.HystDg = DefSearchStp.HystDg;
        r = set_hyst(SrchStp.HystDg, true);
        if (r != 0) SrchStp.HystDg = oldHyst;
    }
    ShowCmdResult(QStringLiteral("Autotune Defaults"), r);
}
