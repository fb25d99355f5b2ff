/*
 * Carries a changed signal setup from the device object to the device, then brings the windows in
 * line. A caller stores the new values in ZmWin first; PrepareSignalSetup clears the displays and
 * sends the commands that go ahead, and ZmSendWform_Msg sends the setup itself. Only a successful
 * send goes on to PoZmeneWform, which updates the tool bar and the X axes. Nothing stored is
 * rolled back here, so a caller that wants its old values after a failure must keep them.
 */
#include "app/tools/signal_commands/signal_setup.h"
#include "app/display_feeder.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "app/tools/results_window/results_window.h"
#include "common/wait_window.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/standard_timeout.h"
#include <QAction>
#include <QProgressBar>
#include <QToolBar>

namespace {

// Sets the enabled state of a button that has a handler; one without stays off.
void EnableIfBound(const TMainItems& Items, const char* Name, bool On)
{
    QAction* a = Items.Item(QString::fromLatin1(Name));
    if (a && !Items.PendingItems().contains(QString::fromLatin1(Name))) a->setEnabled(On);
}

void SetDown(const TMainItems& Items, const char* Name, bool Down)
{
    if (QAction* a = Items.Item(QString::fromLatin1(Name))) a->setChecked(Down);
}

} // namespace

int32_t ZmSendWform_Msg(const TMainItems& Items, TMainDisplays& Displays, int32_t Tout_ms, bool AjDlg,
                        const QString& Msg, bool oznam_id)
{
    if (!ZmWin) return 1;
    if (ZmWin->IdFail) {
        if (oznam_id) ShowCmdResult(Msg, IdBlockedErr);
        return IdBlockedErr;
    }
    if (AjDlg) {
        // The -1 is resolved for the text only; the send gets Tout_ms as it came. Whole seconds
        // are used: 4999 ms gives 4 and no time-out text, 5000 ms gives 5 and "Wait (Tout=5
        // s)...".
        const int32_t t = Tout_ms == -1 ? GetMeaTout(-1) : Tout_ms;
        const int32_t s = t / 1000;
        ShowWait(s > 4 ? QStringLiteral("Wait (Tout=") + QString::number(s) + QStringLiteral(" s)...") : QString(),
                 QLatin1Char('"') + Msg + QStringLiteral("\" command running..."), aviFindComputer);
    }
    const int32_t r = send_signal_setup(Tout_ms, AjDlg);
    // The wait box goes before the result is shown, so the two do not overlap.
    if (AjDlg) FreeWait();
    if (AjDlg || r != 0) ShowCmdResult(Msg, r);
    // Runs after a failed send too, unlike the refresh below.
    Displays.ShowSpanInfo();
    if (r == 0) PoZmeneWform(Items, Displays);
    return r;
}

void PrepareSignalSetup(TMainDisplays& Displays, const TFormMngr& Forms)
{
    if (!ZmWin) return;
    Displays.ClearAll();
    // The sweep restarts with the current plane extension; without a sweep or an extension there
    // is nothing to restart.
    if (ZmWin->LastSwp && ZmWin->PlaneExt) ZmWin->LastSwp->Init(ZmWin->PlaneExt->Value());
    const TVarPar& vp = ZmWin->VarPar;
    if (vp.Waveform == wfCw) {
        set_averaging(SmallInt(vp.Vrpt), SmallInt(vp.Trpt), true);
        set_freq_par(75, vp.FsamplCw, true);
    }
    // The CW counting time goes out with any waveform, not just in CW.
    SetCounter(Forms, vp.TcountCw, vp.IsCntOn);
}

void ApplySamplingSetup(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms)
{
    if (!ZmWin) return;
    // The time-out of the setup just chosen, before the device echoes the counting values.
    const int32_t t = GetMeaTout(-1);
    PrepareSignalSetup(Displays, Forms);
    ZmSendWform_Msg(Items, Displays, t, true, QStringLiteral("Waveform"), true);
}

int32_t SetCounter(const TFormMngr& Forms, int32_t Tc, Byte OnOff)
{
    // On success the command layer keeps the time and switch the device echoed.
    const int32_t r = set_counter(Tc, OnOff, true);
    // The lamp shows the switch kept in the device object, not the OnOff that was asked for. The
    // cast gives null when the results window is not open, which is no error.
    if (r == 0 && ZmWin)
        if (auto* res = qobject_cast<TZeResForm*>(Forms.Form(tfZeRes))) res->FreLedCounterOnOff(ZmWin->VarPar.IsCntOn);
    return r;
}

void SyncSignalToolBar(const TMainItems& Items)
{
    // Taken once, so the whole bar shows one and the same state.
    const TSignalBarState s = SignalBarState();
    SetDown(Items, "sbCW", s.CwDown);
    SetDown(Items, "sbRect", s.RectDown);
    SetDown(Items, "sbPuls", s.PulsDown);
    SetDown(Items, "sbSampl", s.SamplDown);
    EnableIfBound(Items, "sbSampl", s.SamplEnabled);
    EnableIfBound(Items, "sbTrgLvl", s.TrgLvlEnabled);
    EnableIfBound(Items, "sbFreeRun", s.FreeRunEnabled);
    EnableIfBound(Items, "sbOneShot", s.OneShotEnabled);
    EnableIfBound(Items, "sbPreTrg", s.PreTrgEnabled);
    EnableIfBound(Items, "sbFreqOnly", s.FreqOnlyEnabled);
    EnableIfBound(Items, "sbPoints", s.PointsEnabled);
    SetDown(Items, "sbFreeRun", s.FreeRunDown);
    // The hint names the state the button shows.
    FreeRunHint(Items);
    if (Items.SamplesBar()) {
        // A widget on a tool bar is shown and hidden through its action.
        for (QAction* a : Items.ToolBar(QStringLiteral("tbSignl"))->actions())
            if (Items.ToolBar(QStringLiteral("tbSignl"))->widgetForAction(a) == Items.SamplesBar())
                a->setVisible(s.ProgressVisible);
        // Progress left from the previous setup is dropped.
        Items.SamplesBar()->setValue(0);
    }
}

void PoZmeneWform(const TMainItems& Items, TMainDisplays& Displays)
{
    // Clears once more after PrepareSignalSetup, which removes whatever was drawn while the
    // commands ran.
    Displays.ClearAll();
    SyncSignalToolBar(Items);
    Displays.RefreshXaxis();
}

void FreeRunHint(const TMainItems& Items)
{
    QAction* a = Items.Item(QStringLiteral("sbFreeRun"));
    if (!a) return;
    const QString h = a->isChecked() ? QStringLiteral("Free Run ON\r\n(Measurement without triggering)|")
                                     : QStringLiteral("Free Run OFF\r\n(Measurement with triggering)|");
    // The property keeps the whole text with its bar; the tool tip gets only the part before it,
    // such as "Free Run ON" and the line in brackets.
    a->setProperty("Hint", h);
    a->setToolTip(h.left(h.indexOf(QLatin1Char('|'))));
}
