#pragma once
// The run loop and the display feeder as the main window uses them: its switches,
// status bar, progress bar, menus and display windows answer the loop; the tool
// windows join through the hooks, each left empty while that window is not built.
#include "app/display_feeder.h"
#include "app/run_loop.h"
#include <functional>

class TForm1;
class TGDisplForm;

class TMainRunHost : public TRunLoopHost {
public:
    explicit TMainRunHost(TForm1& F);

    // Tool windows; each hook checks that its window exists.
    std::function<void(const TZresults&)> OnShowResults;  // results and numeric results windows
    std::function<void()> OnMotorData;                    // tuner view, single-shot window
    std::function<void(const TZresults&)> OnLogRecord;    // logging window
    std::function<void()> OnRunStarting;                  // tuner view, system-info window
    std::function<void()> OnRunEnded;                     // logging, tuner view, system-info
    std::function<void()> OnRefreshDeviceList;            // device-list window
    std::function<bool()> OnReceptionSuspended;           // tuner view
    std::function<void()> OnBeforeStart;                  // port purge / model sample counter

    bool FinishSweepChecked() const override;
    bool SingleShotDown() const override;
    bool SuspendOnLow() const override;
    int32_t& PreTrigger() override;
    TDdePublisher* Dde() override;
    void PumpMessages() override;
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
    TForm1& F;
};

// What the main window holds: the host, the feeder over its display windows and the loop.
struct TMainRunLoop {
    explicit TMainRunLoop(TForm1& F);
    // Connects a display window: the feeder refills it, the last sweep is its data
    // and the device object's transform answers its question.
    void AssignDisplForm(TGDisplForm& W);
    TMainRunHost Host;
    TDisplayFeeder Feeder;
    TRunLoop Loop;
};
