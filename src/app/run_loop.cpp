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
#include "platform/deferred_work.h"

namespace {

const QString RunHintStart = QStringLiteral("Start Zelto");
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
        // Run-Pause again while the pause it asked for is still to come (the loop
        // sits in a record wait, or finishes its sweep): Pause, then Run.
        if (ZmWin && ZmWin->MaKoncit && !ZmWin->ImmedStop && !closing_) runAgain_ = true;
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
    closing_ = true;
    runAgain_ = false;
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
    // Windows on the stack of the run are freed only once it has returned.
    TWorkLoop running;
    StartRun();
    do {
        // The simulator's stubs follow the mouse on their own: it never holds reception.
        if (!DeviceBuildProfile().IsSim() && host_.ReceptionSuspended()) {
            HeldPass();
            continue;
        }
        const bool ok = ReceiveRecord();
        if (ok) TakeRecord();
        ShowLineState();
        EndPass(!ok);
    } while (!ZmWin->Skonci);
    EndRun();
    if (runAgain_) {
        runAgain_ = false;
        // Once this loop has returned; not when the program closes meanwhile.
        Defer(&guard_, [this] {
            if (Sweeping || closing_) return;
            if (RunAgain)
                RunAgain();
            else
                miSweepClick();
        });
    }
}

void TRunLoop::StartRun()
{
    TZmWin& Z = *ZmWin;
    run_ = TRunState{};
    run_.PlaneExt = Z.PlaneExt ? Z.PlaneExt->Value() : 0.0;
    stats_ = TRunStats{};

    // The displays: traces to be drawn from their start, empty graph buffers, and
    // a clear plot where "Clear screen before measurement start" is down.
    Sweeping = true;
    feeder_.ResetTraces(true);
    feeder_.ClearGraphBuffers();
    feeder_.ClearRasters(true);

    run_.Sampled = SamplesSent(Z);
    stats_.Sampled = run_.Sampled;
    host_.SetProgressMax(run_.Sampled ? SampleCount(Z) : 0);

    StartDevice();
    host_.RefreshDeviceList();
    if (TDdePublisher* d = host_.Dde()) d->RunStarted();

    Z.Skonci = Z.MaKoncit = Z.ImmedStop = false;
    Z.MozeKoncit = !run_.Sampled;
    Z.LastSwp->Init(run_.PlaneExt);
    run_.KindZero = !run_.Sampled;
    // A sampled run holds no sweep before its first burst: nothing to finish yet.
    run_.SweepDone = run_.Sampled;
    host_.SetPanel(0, QString());
    shownLow_ = shownTout_ = shownTrg_ = false;

    Z.ContMeaTout = Word(GetMeaTout(-1));
    host_.ClearStatusBar();
    host_.SetPanel(1, Format("Tmout = %d ms", {int(Z.ContMeaTout)}));
}

void TRunLoop::StartDevice()
{
    TZmWin& Z = *ZmWin;
    const int32_t T = GetMeaTout(-1);
    const bool idErr = Z.IdFail;
    zm_run_stop(0, T, false);
    zm_send_hush(idErr ? 0 : 1, T, true);
    host_.BeforeStart();
    const Byte startKind = idErr ? 0 : (run_.Sampled && host_.SingleShotDown() ? 3 : 1);
    zm_run_stop(startKind, T, true);
}

void TRunLoop::HeldPass()
{
    TZmWin& Z = *ZmWin;
    // Nothing is received while a stub is dragged: the loop sleeps until an event
    // comes (the drag's end, a stop request) or a record's time-out has passed,
    // and a stop request still ends the run.
    host_.PumpUntilNextEvent(int32_t(Z.ContMeaTout));
    Z.MozeKoncit = true;
    Z.Skonci = Z.MaKoncit && (Z.ImmedStop || !host_.FinishSweepChecked() || run_.SweepDone);
}

bool TRunLoop::ReceiveRecord()
{
    TZmWin& Z = *ZmWin;
    ++run_.Pass;
    stats_.Passes = run_.Pass;
    const bool ok = rcv_zm_data(Z.ContMeaTout) && Z.DekodMerData(Z.Mdo, Z.Res);
    if (Z.PcComErr) ++stats_.Timeouts;
    if (ok) ++stats_.Records;
    return ok;
}

void TRunLoop::TakeRecord()
{
    TZmWin& Z = *ZmWin;
    if (TDdePublisher* d = host_.Dde()) d->PublishRecord(Z.Mdo[0], Z.Res);
    const Byte kind = Byte(Z.Mdo[0] & msSampleMask);
    run_.KindZero = kind == 0;
    if (kind == 0) ShowOrdinaryRecord();
    if (Z.Res.je_zm) {
        if (AcceptMeasured(kind)) {
            if (run_.Sampled) FollowBurst(kind);
            if (run_.First) FirstRecordShown();
            StoreRecord(kind);
        }
        PanelRule(QStringLiteral("Low Signal"), Z.Res.LowSignal, shownLow_);
    }
}

void TRunLoop::ShowOrdinaryRecord()
{
    const TZresults& R = ZmWin->Res;
    if (R.je_zm) host_.ShowResults(R);
    if (R.su_mot && !DeviceBuildProfile().IsSim()) host_.ShowMotorData();
    if (R.je_zm) host_.LogRecord(R);
}

bool TRunLoop::AcceptMeasured(Byte Kind)
{
    if (!run_.Sampled) return true;
    TZresults& R = ZmWin->Res;
    run_.BurstStart = Kind == 1;
    run_.BurstEnd = Kind == 3;
    R.PulsErr = (R.ErrByte & 1) != 0;
    // A run never begins in the middle of a burst.
    return !run_.First || run_.BurstStart;
}

void TRunLoop::FollowBurst(Byte Kind)
{
    const TZresults& R = ZmWin->Res;
    if (run_.BurstStart) {
        run_.Expected = -1;
        ZmWin->LastSwp->Init(run_.PlaneExt);
        run_.Lost = false;
        host_.SetProgress(0, false);
        run_.InBurst = true;
    }
    // The sweep is complete between bursts, not inside one.
    run_.SweepDone = Kind == 0 || Kind == 3;
    if (Kind != 0) ++run_.Expected;
    if (R.je_jx) {
        if (R.jx != run_.Expected) run_.Lost = true;
        host_.SetProgress(R.jx, run_.Lost);
    }
}

void TRunLoop::FirstRecordShown()
{
    const TZmWin& Z = *ZmWin;
    shownLow_ = !Z.Res.LowSignal;
    shownTout_ = !Z.PcComErr;
    shownTrg_ = Z.Res.PulsErr;
    run_.First = false;
}

void TRunLoop::StoreRecord(Byte Kind)
{
    TZmWin& Z = *ZmWin;
    TOneSweep& swp = *Z.LastSwp;
    const bool add = run_.Sampled ? Kind != 0 : (!host_.SuspendOnLow() || !Z.Res.LowSignal);
    if (!add || (run_.Sampled && !run_.InBurst)) return;
    swp.Add(Z.Mdo);
    ++stats_.Stored;
    if (!run_.Sampled)
        AddPoint();
    else if (run_.BurstEnd)
        ShowBurst();
}

void TRunLoop::AddPoint()
{
    TOneSweep& swp = *ZmWin->LastSwp;
    if (!DeviceBuildProfile().service) feeder_.AddSampleToDisplayWindows(&swp, swp.Indx());
    run_.SweepDone = swp.Indx() == swp.Nwanted() - 1;
    if (run_.SweepDone) {
        feeder_.FillGraphBuffers();
        feeder_.ResetTraces(false);
        emit RunEvents().SweepDone();
    }
}

void TRunLoop::ShowBurst()
{
    TOneSweep& swp = *ZmWin->LastSwp;
    swp.Rotuj(host_.PreTrigger());
    feeder_.RefillDisplayTraces(&swp);
    feeder_.ClearRasters(true);
    feeder_.DrawDisplayWindows();
    run_.InBurst = false;
    run_.BurstHandled = true;
    ++stats_.Bursts;
    emit RunEvents().SweepDone();
}

void TRunLoop::ShowLineState()
{
    const TZmWin& Z = *ZmWin;
    if (Z.PcComErr)
        PanelRule(QStringLiteral("COM Timeout"), true, shownTout_);
    else if (Z.Res.PulsErr)
        PanelRule(QStringLiteral("No Trigger"), true, shownTrg_);
}

void TRunLoop::EndPass(bool NoRecord)
{
    TZmWin& Z = *ZmWin;
    // Inside a burst the loop neither stops nor pumps, except every 5000th pass.
    Z.MozeKoncit = !run_.Sampled || NoRecord || run_.KindZero || Z.Res.PulsErr || run_.Pass % 5000 == 0;
    if (Z.MozeKoncit) {
        // A single shot ends once its burst has been handled, not before it came.
        if (run_.Sampled && run_.BurstHandled && host_.SingleShotDown()) Z.MaKoncit = true;
        if (!Z.MaKoncit) host_.PumpMessages();
    }
    Z.Skonci = Z.MozeKoncit && Z.MaKoncit && (Z.ImmedStop || !host_.FinishSweepChecked() || run_.SweepDone);
}

void TRunLoop::EndRun()
{
    TZmWin& Z = *ZmWin;
    TOneSweep& swp = *Z.LastSwp;
    // Only a burst that started and did not end is dropped; a complete one stays.
    if (run_.Sampled && run_.InBurst) {
        swp.Init(run_.PlaneExt);
        stats_.DroppedBurst = true;
    }
    SweepEnded();
    swp.DajCas();
    const int32_t i = swp.Indx();
    if (i < swp.Count() - 1 && i + 1 >= 0 && size_t(i + 1) < swp.Swp.size()) {
        if (DecodeStoredRecord(swp.Swp[size_t(i + 1)], Z.Res) && Z.Res.je_zm && !DeviceBuildProfile().service)
            feeder_.AddSampleToDisplayWindows(&swp, i + 1);
    }
    feeder_.EraseMovingDots();
    feeder_.FillDisplayWindows(&swp);
}
