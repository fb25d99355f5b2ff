#pragma once
// The measurement run loop: starts the selected device, polls the link for records,
// decodes each and feeds the DDE item, the results windows, the tuner view, the log,
// the current sweep and the display windows. Runs on the GUI thread and pumps
// messages between records; the stop request arrives through that pump.
#include "app/display_feeder.h"
#include "app/run_loop_host.h"
#include <QObject>
#include <cstdint>
#include <functional>

class TRunLoop {
public:
    TRunLoop(TRunLoopHost& Host, TDisplayFeeder& Feeder) : host_(Host), feeder_(Feeder) {}

    // "&Run-Pause": stops a running loop, else starts and runs it until it ends.
    void miSweepClick();
    // Requests the end of the loop.
    void KonciSweep();
    bool IsSweeping() const { return Sweeping; }
    // "St&op Zelto": ends the loop at once (even with "Fi&nish Sweep") and stops the device.
    void ZmStop1Click();
    // The main window closes: the loop ends at its next test.
    void RequestClose();
    // The loop itself; returns when it has ended.
    void RunSweepLoop();

    bool Sweeping = false;
    // How a Run-Pause kept for after a pause starts the run again: the window's
    // own Run-Pause (this loop's when unset).
    std::function<void()> RunAgain;

    // What the last run did (for the program's status and its tests).
    struct TRunStats {
        int64_t Passes = 0;
        int64_t Records = 0;    // records received and decoded
        int64_t Timeouts = 0;   // passes that ended in a receive time-out
        int64_t Stored = 0;     // records added to the sweep
        int64_t Bursts = 0;     // complete bursts handled
        bool Sampled = false;
        bool DroppedBurst = false;  // a burst cut off by the end of the run was dropped
    };
    const TRunStats& Stats() const { return stats_; }

private:
    // What one run keeps from pass to pass.
    struct TRunState {
        double PlaneExt = 0;
        bool Sampled = false;    // samples travel with the records
        bool First = true;       // no record accepted yet
        bool KindZero = true;    // the last record was of kind 0
        bool BurstStart = false, BurstEnd = false;
        bool InBurst = false;    // a burst has started and not yet ended; its records are in the sweep
        bool BurstHandled = false;
        bool SweepDone = false;  // the sweep is complete for "Fi&nish Sweep"
        int32_t Expected = -1;   // the sample index the next sample should carry
        bool Lost = false;
        int64_t Pass = 0;
    };

    // The start: displays, the device started, the run's state and status bar.
    void StartRun();
    void StartDevice();
    // One pass while the tuner view holds reception: only the pump and the stop test.
    void HeldPass();
    // One pass: receive and decode a record; true when both succeeded.
    bool ReceiveRecord();
    // A record that came: the DDE item, the windows of an ordinary record, the sweep.
    void TakeRecord();
    void ShowOrdinaryRecord();
    // Sampled runs: the burst bookkeeping of a measured record; false when the run
    // must not take it (before the first burst start).
    bool AcceptMeasured(Byte Kind);
    void FollowBurst(Byte Kind);
    void FirstRecordShown();
    // Into the sweep and, by the run's kind, to the displays.
    void StoreRecord(Byte Kind);
    void AddPoint();
    void ShowBurst();
    // Panel 0 after a time-out or a missing trigger.
    void ShowLineState();
    // Whether the loop may stop here, the pump, and the end-of-pass test.
    void EndPass(bool NoRecord);
    // The end: a cut-off burst dropped, the run ended, the last sweep shown.
    void EndRun();
    void SweepEnded();
    void PanelRule(const QString& Text, bool Cond, bool& Shown);

    TRunLoopHost& host_;
    TDisplayFeeder& feeder_;
    TRunStats stats_;
    TRunState run_;
    bool shownLow_ = false, shownTout_ = false, shownTrg_ = false;
    bool runAgain_ = false;   // a Run-Pause came while the pause was still to come
    bool closing_ = false;    // the main window closes: no run starts any more
    QObject guard_;           // the calls deferred by the loop go with it
};
