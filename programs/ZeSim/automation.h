#pragma once
// Unattended runs of the simulator, for the end-to-end tests only:
//   --run-sweeps=N       after the start-up, run the loop for N whole sweeps and
//                        print what every display window holds ("display=...")
//   --wait-dde-client=MS before the run, wait up to MS ms for a DDE subscriber
//   --screenshot=FILE    save a picture of the screen (all windows) as FILE
//   --quit-save          end the program, saving the setup ("close=Saved")
// While any of these is given, every question is answered with its default
// button and every message is printed instead of shown.
#include <QString>
#include <QStringList>

class TForm1;

struct TAutomation {
    int RunSweeps = 0;
    int WaitDdeClientMs = 0;
    QString Screenshot;
    bool QuitSave = false;

    bool Active() const { return RunSweeps > 0 || !Screenshot.isEmpty() || QuitSave; }
    static TAutomation FromArgs(const QStringList& Args);
};

// Runs the steps once the main window's start-up is done; returns when all are
// done (the program then leaves its message loop when QuitSave is set).
void RunAutomation(TForm1& F, const TAutomation& A);
