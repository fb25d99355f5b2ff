// The signal tool bar: waveform, samples, free run, trigger level and the
// frequency-only measurement.
#include "app/main_roles.h"
#include "device/command_reports.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/command_layer.h"
#include "device/device_checks.h"
#include "device/device_object.h"
#include "device/standard_timeout.h"
#include <QAction>

namespace {
// A missing item counts as not pressed, so callers need no null test of their own.
bool Down(const TMainItems& Items, const char* Name)
{
    const QAction* a = Items.Item(QString::fromLatin1(Name));
    return a && a->isChecked();
}
} // namespace

void sbCWClick(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms, const QAction* Sender)
{
    if (!ZmWin || !Sender) return;
    TVarPar& vp = ZmWin->VarPar;
    const TWaveform old = vp.Waveform;
    // AdjustWaveform may turn the requested waveform into another one, so the comparison below
    // uses the adjusted value. When that equals the old waveform nothing is sent.
    vp.Waveform = AdjustWaveform(TWaveform(Sender->property("Tag").toInt()));
    if (vp.Waveform == old) {
        // The button pressed may not be the mode the device keeps.
        SyncSignalToolBar(Items);
        return;
    }
    // Needs the new waveform already stored: it reads VarPar.Waveform to decide whether the CW
    // commands go out.
    PrepareSignalSetup(Displays, Forms);
    // The time-out of the new waveform.
    if (ZmSendWform_Msg(Items, Displays, GetMeaTout(-1), true, QStringLiteral("Waveform"), true) != 0) {
        // The old waveform goes back before the sync, because the bar takes its pressed button
        // from the device object.
        ZmWin->VarPar.Waveform = old;
        SyncSignalToolBar(Items);
    }
}

void miNoSamplesClick(const TMainItems& Items, TMainDisplays& Displays)
{
    if (!ZmWin) return;
    const bool wanted = Down(Items, "sbSampl");
    const bool oldRectif = ZmWin->Rectif.Bsamples, oldPulsed = ZmWin->Pulsed.Bsamples;
    // The time-out of the setup as it was.
    const int32_t t = GetMeaTout(-1);
    // Points at the sample switch of the current waveform. It stays null for a waveform other than
    // rectified or pulsed, and the null test below must come before the dereference.
    bool* flag = nullptr;
    if (ZmWin->VarPar.Waveform == wfRectified) flag = &ZmWin->Rectif.Bsamples;
    if (ZmWin->VarPar.Waveform == wfPulsed) flag = &ZmWin->Pulsed.Bsamples;
    if (!flag || *flag == wanted) return;
    *flag = wanted;
    // The setup is sent from the stored values, so the switch is changed first. Both old switches
    // go back after a failure; the one that was not touched simply gets its own value again.
    if (ZmSendWform_Msg(Items, Displays, t, true, QStringLiteral("Send Samples ON/OFF"), true) != 0) {
        ZmWin->Rectif.Bsamples = oldRectif;
        ZmWin->Pulsed.Bsamples = oldPulsed;
        SyncSignalToolBar(Items);
    }
}

void sbFreeRunClick(const TMainItems& Items, TMainDisplays& Displays)
{
    if (!ZmWin) return;
    // Pressed asks for trigger method 0, released for 1.
    SetTrgMeth(Down(Items, "sbFreeRun") ? 0 : 1, ZmWin->VarPar.TrgMeth_AccLvl);
    ZmSendWform_Msg(Items, Displays, -1, true, QStringLiteral("Free Run"), true);
    // A successful send has already refreshed the hint through the tool bar sync; this call covers
    // the failed one as well.
    FreeRunHint(Items);
}

void sbTrgLvlClick(const TMainItems& Items, TMainDisplays& Displays)
{
    if (!ZmWin) return;
    const QString caption = QStringLiteral("Trigger Level");
    // Asked before the prompt, so the user is not made to type a level for a command that is
    // refused.
    if (CommandRefused(53, caption)) return;
    const Byte old = ZmWin->VarPar.MinMaxTrgLvl;
    // The limits 0 and 100 fit a Byte, so the cast loses nothing of an answer between them.
    ZmWin->VarPar.MinMaxTrgLvl = Byte(InputIntClamp(QStringLiteral("Trigger level"), old, 0, 100));
    if (ZmWin->VarPar.MinMaxTrgLvl == old) return;
    if (ZmSendWform_Msg(Items, Displays, -1, true, caption, true) != 0) ZmWin->VarPar.MinMaxTrgLvl = old;
}

void sbFreqOnlyClick(const TMainItems& Items)
{
    QAction* a = Items.Item(QStringLiteral("sbFreqOnly"));
    if (!a) return;
    Byte v = a->isChecked() ? 1 : 0;
    const int32_t r = set_freq_only(v, true);
    // The button is set from v after the command, and the advice below depends on that state, not
    // on r.
    a->setChecked(v != 0);
    ShowCmdResult(QStringLiteral("Set Frequency Profile Measurement"), r);
    if (a->isChecked())
        CurrentPrompts().MessageDlg(QString(),
                                    QStringLiteral("You are advised to close Result Windows:\r\nupdating them is "
                                                   "excessively time-consuming.\r\nFor the same reason, you may wish "
                                                   "to close\r\nall graphical displays except Freq display.\r\n"),
                                    MsgKind::Information, {BtnOK}, 0);
}
