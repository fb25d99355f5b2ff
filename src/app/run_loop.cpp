#include "app/run_loop.h"
#include "app/dde_publisher.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/line_guard.h"
#include "device/run_events.h"
#include "device/standard_timeout.h"
#include "platform/clock.h"

namespace {

const QString RunHintStart = QStringLiteral("Start Zelto");
// How often a run whose reception is held looks at the window again.
constexpr int SuspendedPollMs = 5;
const QString RunHintPause = QStringLiteral("Pause monitoring (ZELTO remains running)");

// Samples travel with the records: the waveform is rectified or pulsed and its
// record asks for them.
bool SamplesSent(const TZmWin& Z)
{
    return (Z.VarPar.Waveform == wfRectified && Z.Rectif.Bsamples) ||
           (Z.VarPar.Waveform == wfPulsed && Z.Pulsed.Bsamples);
}

int32_t SampleCount(const TZmWin& Z)
{
    return Z.VarPar.Waveform == wfRectified ? Z.Rectif.Nvzoriek : Z.Pulsed.Nvzoriek;
}

} // namespace

void TRunLoop::KonciSweep()
{
    if (ZmWin) ZmWin->MaKoncit = true;
    host_.SetRunHint(RunHintStart);
}

void TRunLoop::miSweepClick()
{
    if (Sweeping) {
        KonciSweep();
        return;
    }
    // A run cannot begin inside another command's wait on the line.
    if (!ZmWin || LineBusy()) return;
    if (ZmWin->IdFail) {
        SweepEnded();
        ShowCmdResult(QStringLiteral("Start Measurement"), IdBlockedErr);
        return;
    }
    host_.SetRunHint(RunHintPause);
    host_.RunStarting();
    host_.SetRunButtonDown(true);
    host_.EnableForRun(false);
    RunSweepLoop();
}

void TRunLoop::ZmStop1Click()
{
    if (Sweeping && ZmWin) {
        ZmWin->ImmedStop = true;
        miSweepClick();
    }
    const int32_t r = zm_run_stop_dlg(true, 0, -1, true);
    host_.RefreshDeviceList();
    if (r == 0) ShowTimedMsg(QStringLiteral("ZELTO Stop OK"), 500);
}

void TRunLoop::RequestClose()
{
    if (!ZmWin) return;
    ZmWin->Skonci = true;
    ZmWin->MaKoncit = true;
    ZmWin->MozeKoncit = true;
}

void TRunLoop::PanelRule(const QString& Text, bool Cond, bool& Shown)
{
    if (Cond && !Shown) {
        host_.SetPanel(0, Text);
        Shown = true;
    } else if (!Cond && (Shown || shownTout_ || (shownTrg_ && !(ZmWin && ZmWin->Res.PulsErr)))) {
        // Called with a false condition only for the signal of a measured record: a
        // good record clears the warning shown, a time-out's included (a trigger
        // warning that still holds stays, rather than flickering).
        host_.SetPanel(0, QString());
        shownLow_ = shownTout_ = shownTrg_ = false;
    }
}

void TRunLoop::SweepEnded()
{
    Sweeping = false;
    host_.SetRunButtonDown(false);
    host_.RunEnded();
    host_.EnableForRun(true);
    host_.ClearStatusBar();
    host_.SetProgress(0, false);
}

void TRunLoop::RunSweepLoop()
{
    if (!ZmWin || !ZmWin->LastSwp) return;
    TZmWin& Z = *ZmWin;
    TOneSweep& swp = *Z.LastSwp;
    const TBuildProfile& prof = DeviceBuildProfile();
    const double planeExt = Z.PlaneExt ? Z.PlaneExt->Value() : 0.0;
    stats_ = TRunStats{};

    Sweeping = true;
    feeder_.ResetTraces(true);
    feeder_.ClearGraphBuffers();
    feeder_.ClearRasters(true);

    const bool sampled = SamplesSent(Z);
    stats_.Sampled = sampled;
    host_.SetProgressMax(sampled ? SampleCount(Z) : 0);

    const int32_t T = GetMeaTout(-1);
    const bool idErr = Z.IdFail;
    zm_run_stop(0, T, false);
    zm_send_hush(idErr ? 0 : 1, T, true);
    host_.BeforeStart();
    const Byte startKind = idErr ? 0 : (sampled && host_.SingleShotDown() ? 3 : 1);
    zm_run_stop(startKind, T, true);
    host_.RefreshDeviceList();
    if (TDdePublisher* d = host_.Dde()) d->RunStarted();

    Z.Skonci = Z.MaKoncit = Z.ImmedStop = false;
    Z.MozeKoncit = !sampled;
    swp.Init(planeExt);
    bool first = true;
    bool burstStart = false, burstEnd = false;
    bool kindZero = !sampled;
    // Inside a burst that has started and not yet ended; its records are in the sweep.
    bool inBurst = false;
    bool burstHandled = false;
    // A sampled run holds no sweep before its first burst: nothing to finish yet.
    bool sweepDone = sampled;
    int32_t expected = -1;
    bool lost = false;
    host_.SetPanel(0, QString());
    shownLow_ = shownTout_ = shownTrg_ = false;

    Z.ContMeaTout = Word(GetMeaTout(-1));
    host_.ClearStatusBar();
    host_.SetPanel(1, Format("Tmout = %d ms", {int(Z.ContMeaTout)}));
    int64_t pass = 0;

    do {
        // The simulator's stubs follow the mouse on their own: it never holds reception.
        if (!prof.IsSim() && host_.ReceptionSuspended()) {
            // Nothing is received while a stub is dragged: the loop waits between
            // pumps instead of spinning, and a stop request still ends the run.
            host_.PumpMessages();
            SleepMs(SuspendedPollMs);
            Z.MozeKoncit = true;
            Z.Skonci = Z.MaKoncit && (Z.ImmedStop || !host_.FinishSweepChecked() || sweepDone);
            continue;
        }
        ++pass;
        stats_.Passes = pass;
        bool ok = rcv_zm_data(Z.ContMeaTout) && Z.DekodMerData(Z.Mdo, Z.Res);
        const bool noRecord = !ok;
        if (Z.PcComErr) ++stats_.Timeouts;
        if (ok) {
            ++stats_.Records;
            if (TDdePublisher* d = host_.Dde()) d->PublishRecord(Z.Mdo[0], Z.Res);
            const Byte kind = Byte(Z.Mdo[0] & msSampleMask);
            kindZero = kind == 0;
            if (kind == 0) {
                if (Z.Res.je_zm) host_.ShowResults(Z.Res);
                if (Z.Res.su_mot && !prof.IsSim()) host_.ShowMotorData();
                if (Z.Res.je_zm) host_.LogRecord(Z.Res);
            }
            if (Z.Res.je_zm) {
                if (sampled) {
                    burstStart = kind == 1;
                    burstEnd = kind == 3;
                    Z.Res.PulsErr = (Z.Res.ErrByte & 1) != 0;
                    // A run never begins in the middle of a burst.
                    if (first) ok = ok && burstStart;
                }
                if (ok) {
                    if (sampled) {
                        if (burstStart) {
                            expected = -1;
                            swp.Init(planeExt);
                            lost = false;
                            host_.SetProgress(0, false);
                            inBurst = true;
                        }
                        // The sweep is complete between bursts, not inside one.
                        sweepDone = kind == 0 || kind == 3;
                        if (kind != 0) ++expected;
                        if (Z.Res.je_jx) {
                            if (Z.Res.jx != expected) lost = true;
                            host_.SetProgress(Z.Res.jx, lost);
                        }
                    }
                    if (first) {
                        shownLow_ = !Z.Res.LowSignal;
                        shownTout_ = !Z.PcComErr;
                        shownTrg_ = Z.Res.PulsErr;
                        first = false;
                    }
                    const bool add = sampled ? kind != 0
                                             : (!host_.SuspendOnLow() || !Z.Res.LowSignal);
                    if (add && (!sampled || inBurst)) {
                        swp.Add(Z.Mdo);
                        ++stats_.Stored;
                        if (!sampled) {
                            if (!prof.service) feeder_.AddSampleToDisplayWindows(&swp, swp.Indx());
                            sweepDone = swp.Indx() == swp.Nwanted() - 1;
                            if (sweepDone) {
                                feeder_.FillGraphBuffers();
                                feeder_.ResetTraces(false);
                                emit RunEvents().SweepDone();
                            }
                        } else if (burstEnd) {
                            swp.Rotuj(host_.PreTrigger());
                            feeder_.RefillDisplayTraces(&swp);
                            feeder_.ClearRasters(true);
                            feeder_.DrawDisplayWindows();
                            inBurst = false;
                            burstHandled = true;
                            ++stats_.Bursts;
                            emit RunEvents().SweepDone();
                        }
                    }
                }
                PanelRule(QStringLiteral("Low Signal"), Z.Res.LowSignal, shownLow_);
            }
        }
        if (Z.PcComErr)
            PanelRule(QStringLiteral("COM Timeout"), true, shownTout_);
        else if (Z.Res.PulsErr)
            PanelRule(QStringLiteral("No Trigger"), true, shownTrg_);

        // Inside a burst the loop neither stops nor pumps, except every 5000th pass.
        Z.MozeKoncit = !sampled || noRecord || kindZero || Z.Res.PulsErr || pass % 5000 == 0;
        if (Z.MozeKoncit) {
            // A single shot ends once its burst has been handled, not before it came.
            if (sampled && burstHandled && host_.SingleShotDown()) Z.MaKoncit = true;
            if (!Z.MaKoncit) host_.PumpMessages();
        }
        Z.Skonci = Z.MozeKoncit && Z.MaKoncit &&
                       (Z.ImmedStop || !host_.FinishSweepChecked() || sweepDone);
    } while (!Z.Skonci);

    // Only a burst that started and did not end is dropped; a complete one stays.
    if (sampled && inBurst) {
        swp.Init(planeExt);
        stats_.DroppedBurst = true;
    }
    SweepEnded();
    swp.DajCas();
    const int32_t i = swp.Indx();
    if (i < swp.Count() - 1 && i + 1 >= 0 && size_t(i + 1) < swp.Swp.size()) {
        if (DecodeStoredRecord(swp.Swp[size_t(i + 1)], Z.Res) && Z.Res.je_zm && !prof.service)
            feeder_.AddSampleToDisplayWindows(&swp, i + 1);
    }
    feeder_.EraseMovingDots();
    feeder_.FillDisplayWindows(&swp);
}
