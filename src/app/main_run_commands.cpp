// The main window's run commands: Run-Pause, the end request and St&op Zelto all
// go through the one run loop the window holds, so every program shares one path.
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "common/prompts.h"
#include "plots/gdispl_form.h"
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

void TForm1::BindRunCommands()
{
    Bind("miSweep", [this] { miSweepClick(); });
    Bind("sbRun1", [this] { miSweepClick(); });
    Bind("ZmStop1", [this] { ZmStop1Click(); });
    Bind("sbZmStop", [this] { ZmStop1Click(); });
    // Switches the loop reads while it runs.
    Bind("miFinishSwp", {});
    Bind("miSuspend", {});
    Bind("sbOneShot", {});
    // The server said it takes no new clients until a descriptor is free: told
    // once per spell, where a failure to open is told.
    connect(&Dde.ZeltoDdeTopic, &TDdeServerConv::acceptPaused, this, [this](const QString& notice) {
        if (StatusPanel(1))
            StatusPanel(1)->setText(QStringLiteral("DDE Server: ") + notice);
    });
}

void TForm1::miSweepClick()
{
    // A click that comes through the loop's own pump only asks for the end; the
    // handler that started the loop finishes the run when it unwinds.
    if (runLoop_->Loop.IsSweeping()) {
        runLoop_->Loop.miSweepClick();
        return;
    }
    runLoop_->Loop.miSweepClick();
    RunLoopFinished();
}

void TForm1::KonciSweep()
{
    if (runLoop_->Loop.IsSweeping()) runLoop_->Loop.KonciSweep();
}

void TForm1::ZmStop1Click()
{
    const bool wasRunning = runLoop_->Loop.IsSweeping();
    runLoop_->Loop.ZmStop1Click();
    // Without a run nobody else restores the menus after the stop dialog.
    if (!wasRunning) RunLoopFinished();
}

void TForm1::HoldReception(bool Held) { runLoop_->Host.ReceptionHeld = Held; }

TRunControl::TReceived TForm1::Received() const
{
    const TRunLoop::TRunStats& s = runLoop_->Loop.Stats();
    return {s.Records, s.Bursts, s.DroppedBurst};
}

void TForm1::OpenDdeServer()
{
    // Without the server the records are still built; only nobody can ask for them.
    if (!Dde.Open() && StatusPanel(1))
        StatusPanel(1)->setText(QStringLiteral("DDE Server: ") + Dde.ErrorString());
}

void TForm1::DdeSwitched(bool On)
{
    Dde.SetDdeOn(On);
    if (On && !Dde.IsOpen()) OpenDdeServer();
}

void TForm1::NotInSimulationMsg() { ShowMessage(QStringLiteral("This function is not applicable in simulation.")); }
