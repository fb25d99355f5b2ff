#pragma once
// The run loop and the display feeder as the main window uses them: its switches,
// status bar, progress bar, menus and display windows answer the loop; the tool
// windows listen to the run events (RunEvents()), which the host announces.
#include "app/display_feeder.h"
#include "app/display_window_list.h"
#include "app/run_loop.h"
#include <functional>

class TMainWindow;
class TGDisplForm;

class TMainRunHost : public TRunLoopHost {
public:
    explicit TMainRunHost(TMainWindow& F);

    // Held while the user drags a stub in the tuner view.
    bool ReceptionHeld = false;

    bool FinishSweepChecked() const override;
    bool SingleShotDown() const override;
    bool SuspendOnLow() const override;
    int32_t& PreTrigger() override;
    TDdePublisher* Dde() override;
    void PumpMessages() override;
    void PumpUntilNextEvent(int32_t Ms) override;
    void SetPanel(int Panel, const QString& Text) override;
    void ClearStatusBar() override;
    void SetProgressMax(int32_t Max) override;
    void SetProgress(int32_t Pos, bool Red) override;
    void SetRunHint(const QString& Hint) override;
    void SetRunButtonDown(bool Down) override;
    void EnableForRun(bool Enable) override;
    void RunStarting() override;
    void RunEnded() override;
    void RefreshDeviceList() override;
    bool ReceptionSuspended() override;
    void BeforeStart() override;
    void ShowResults(const TZresults& Res) override;
    void ShowMotorData() override;
    void LogRecord(const TZresults& Res) override;

private:
    TMainWindow& F;
};

// What the main window holds: the host, the feeder over its display windows and the loop.
struct TMainRunLoop {
    explicit TMainRunLoop(TMainWindow& F);
    // Connects a display window: the feeder refills it, the last sweep is its data
    // and the device object's transform answers its question.
    void AssignDisplForm(TGDisplForm& W);
    TMainRunHost Host;
    TDisplayWindowList DisplayList;
    TDisplayFeeder Feeder;
    TRunLoop Loop;
};
