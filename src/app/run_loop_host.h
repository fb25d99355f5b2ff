#pragma once
// What the run loop asks of the main window and its tool windows. The main window
// implements it; every hook acts only on windows that exist at the moment.
#include "device/measurement_record.h"
#include <QString>

class TDdePublisher;

class TRunLoopHost {
public:
    virtual ~TRunLoopHost() = default;

    // ---- switches of the main window ----
    virtual bool FinishSweepChecked() const = 0;   // "Fi&nish Sweep"
    virtual bool SingleShotDown() const = 0;       // sbOneShot enabled and down
    virtual bool SuspendOnLow() const = 0;         // "S&uspend on Low Signal"
    virtual int32_t& PreTrigger() = 0;             // n_pretrg (written back when clamped)
    virtual TDdePublisher* Dde() = 0;              // null: no DDE server in this program

    // ---- the user interface while the loop runs ----
    // Handles pending user input (the same pump delivers the stop request).
    virtual void PumpMessages() = 0;
    // While reception is held: handles the pending events, or sleeps until the
    // next one comes (the hold's end and a stop request come as events), at most Ms.
    virtual void PumpUntilNextEvent(int32_t Ms) = 0;
    // Status panel 0 (warnings) or 1 (hints, time-out text).
    virtual void SetPanel(int Panel, const QString& Text) = 0;
    virtual void ClearStatusBar() = 0;
    virtual void SetProgressMax(int32_t Max) = 0;
    // Progress position; Red shows that a sample was lost.
    virtual void SetProgress(int32_t Pos, bool Red) = 0;
    // Hint of "&Run-Pause"; the tool button gets the same text + "|".
    virtual void SetRunHint(const QString& Hint) = 0;
    virtual void SetRunButtonDown(bool Down) = 0;  // sbRun1
    // Menus, tool bars and display-window controls for a run (false) or after it (true).
    virtual void EnableForRun(bool Enable) = 0;
    // Tuner view: stop its step timers and disable its controls; system-info window:
    // disable its tuner pages.
    virtual void RunStarting() = 0;
    // Logging window: LogEventOn off; tuner view and system-info window enabled again.
    virtual void RunEnded() = 0;
    // The device-list window's list (multi-device builds).
    virtual void RefreshDeviceList() = 0;
    // The tuner view holds reception while the user drags a stub.
    virtual bool ReceptionSuspended() = 0;
    // Serial build: purge the port before the device starts; simulator: restart the
    // model's sample counter.
    virtual void BeforeStart() = 0;

    // ---- consumers of an ordinary (kind 0) record ----
    // Measured data: the measurement results and numeric results windows.
    virtual void ShowResults(const TZresults& Res) = 0;
    // Motor data: stub positions in the tuner view, motor display of the single-shot window.
    virtual void ShowMotorData() = 0;
    // Measured data: a data record in the log file when the logging window wants it
    // (interval running and event or continuous logging on).
    virtual void LogRecord(const TZresults& Res) = 0;
};
