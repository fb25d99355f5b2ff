#pragma once
// Unattended runs of a main program, for the end-to-end tests and benchmarks. These
// test switches (common/test_switches.h has the list of all of them) are not for
// users; the plain option --port=PATH (program_entry.cpp) is:
//   --extra-port=PATH    lists PATH (a pseudo-terminal, say) as the only COM port,
//                        so that the start-up opens it ("extra_port=COM<n>")
//   --run-sweeps=N       after the start-up, run the loop for N whole sweeps
//   --idle-ms=MS         after the start-up, leave the program idle for MS ms
//                        ("idle=start", "idle=done"), before any run
//   --run-ms=MS          after the start-up, run the loop for MS ms ("run=start")
//   --wait-dde-client=MS before the run, wait up to MS ms for a DDE subscriber
//   --show-during-run=A,B,...  once that run streams, where on the screen the
//                        named controls can be clicked ("widget=<name> x y";
//                        main-window items by their tool bar button), and the
//                        single-shot window's status whenever it changes
//                        ("trg_status=...")
//   --switch-to=N        after that run, select device N of the bus list and run
//                        again as long ("selected=N addr=A")
//   --screenshot=FILE    save a picture of the screen (all windows) as FILE; before
//                        it, the main window's frame ("main_window=x,y,w,h"), every
//                        child window with its place, its rectangle on the screen
//                        and whether it is shown ("child=..."), the part of the
//                        window area in view with its scroll bars shown
//                        ("window_area=x,y,w,h hscroll vscroll"), the Window menu's
//                        list ("window_list=") and the checked window items of
//                        View and Tuner ("view_checked=")
//   --quit-save          end the program, saving the setup ("close=Saved")
//   --close-twice        end the program as a user may: "E&xit", and while its
//                        question is open the window system's close of the main
//                        window; the question gets its default answer after a
//                        moment (none when the program quits meanwhile, as a box
//                        then closes without one). With --run-ms the close comes
//                        during the run, instead of its timed end
// A run prints what it did ("records=", "stored=", "last_result="), what every
// display window holds ("display=...") and the "Measurement Results" window's
// fields when it is open ("results_window=pFre:... pMag:..."); every change of the warning panel is
// printed as "panel0=<text>" while the program runs, and the wait window's message
// each time it is shown as "wait_window=<text>". While any of these is given,
// every question is answered with its default button and every message is
// printed instead of shown.
#include "common/unattended_prompts.h"
#include <QString>
#include <QStringList>

class TForm1;
class TLinkStarter;

struct TAutomation {
    QString ExtraPort;
    int RunSweeps = 0;
    int RunMs = 0;
    int IdleMs = 0;
    int WaitDdeClientMs = 0;
    int SwitchTo = 0;
    QStringList ShowDuringRun;
    QString Screenshot;
    bool QuitSave = false;
    bool CloseTwice = false;

    bool Active() const
    {
        return !ExtraPort.isEmpty() || RunSweeps > 0 || RunMs > 0 || IdleMs > 0 || !Screenshot.isEmpty() || QuitSave
               || CloseTwice;
    }
    static TAutomation FromArgs(const QStringList& Args);
};

// Answers every question with its default button and prints the messages.
class TAutoPrompts : public UnattendedPrompts {
public:
    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Kind, const QStringList& Buttons,
                   int DefaultButton, const QString& HelpTopic) override;
    void TimedMsg(const QString& Text, int) override;
};

// Before the main window exists: the extra port, through the program's link start.
void PrepareAutomation(const TAutomation& A, TLinkStarter* Starter);
// From the main window's creation on: the warning panel is watched.
void WatchPanels(TForm1& F);
// Runs the steps once the main window's start-up is done; returns when all are
// done (the program then leaves its message loop when QuitSave is set).
void RunAutomation(TForm1& F, const TAutomation& A);
