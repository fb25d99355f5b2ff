#pragma once
// The measurement run loop: starts the selected device, polls the link for records,
// decodes each and feeds the DDE item, the results windows, the tuner view, the log,
// the current sweep and the display windows. Runs on the GUI thread and pumps
// messages between records; the stop request arrives through that pump.
#include "app/display_feeder.h"
#include "app/run_loop_host.h"
#include <cstdint>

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
    void SweepEnded();
    void PanelRule(const QString& Text, bool Cond, bool& Shown);

    TRunLoopHost& host_;
    TDisplayFeeder& feeder_;
    TRunStats stats_;
    bool shownLow_ = false, shownTout_ = false, shownTrg_ = false;
};
