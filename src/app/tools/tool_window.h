#pragma once
// What every tool window of the main window shares: it sits in a fixed-size MDI
// frame with only the system menu, it keeps its place in its own setup section
// (clamped to the screen less 500), it reads that section from the main window's
// setup at creation and writes it when it closes, and closing it frees it and
// its frame.
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "platform/deferred_work.h"
#include <QColor>
#include <QString>
#include <QWidget>

class TIniFile;
class TRunEvents;
class TZmWin;
struct TTunerData;

// The roles of the main window a tool window is handed at its creation, those
// its family was given at registration. A window without a role does without
// it: no setup section read or written (Setup), no run started, ended or waited
// for (Run), a plain top-level window outside the MDI area (Displays), no record
// or run end seen and nothing announced (Events), no other tool window found or
// opened (Forms). Profile: the program the window belongs to (its link and
// edition). A family that registers a kind needs Forms. Device: the device
// object whose parameters and results the window shows; without one it shows
// none. Tuner: the tuner state the tuner windows show, which they need. The
// device commands a window calls work on the program's own device object and
// tuner state, so the program hands those.
struct TToolHost {
    TMainSetup* Setup = nullptr;
    TRunControl* Run = nullptr;
    TMainDisplays* Displays = nullptr;
    TBuildProfile Profile;
    TRunEvents* Events = nullptr;
    TFormMngr* Forms = nullptr;
    TZmWin* Device = nullptr;
    TTunerData* Tuner = nullptr;
};

// A hint as the windows store it ("text|"): kept whole in the property "Hint",
// shown without its "|" part as the tool tip.
void SetHint(QWidget* W, const QString& Hint);
// The colour of a window's face, which lamps take when they show nothing.
QColor FaceColor();

class TToolWindow : public QWidget {
    Q_OBJECT
public:
    // Host: the roles the window's family was given (the MDI area takes the
    // window, the setup file holds its section, the run decides how a close goes).
    TToolWindow(const TToolHost& Host, const QString& Caption);

    // The MDI frame, or the window itself without one.
    QWidget* Frame();
    // The host's setup file while it exists.
    TIniFile* SetupIni() const;

    virtual void ReadStp(TIniFile& Ini) = 0;
    virtual void WriteStp(TIniFile& Ini) = 0;
    // Closed, and only waiting to be freed.
    bool Closed() const { return closed_; }
    // A window this edition does not offer: it closes (and so frees itself) at the
    // first pass after its creation where no wait is on the stack.
    void CloseWhenMade();

    // Held while a loop of the window runs with the window on its stack (a
    // scenario play handles events once per row): a close meanwhile only asks the
    // loop to stop, and the window closes once the loop has returned.
    class TLoop {
    public:
        explicit TLoop(TToolWindow& W);
        ~TLoop();
        TLoop(const TLoop&) = delete;
        TLoop& operator=(const TLoop&) = delete;
    private:
        TToolWindow& w_;
        TWorkLoop work_;
    };
    bool LoopRunning() const { return loops_ > 0; }
    // Loops of any tool window that have not returned yet.
    static int LoopsRunning();
    // Asks every running loop to stop (the main window closes).
    static void StopAllLoops();

protected:
    // "Top" and "Left" of Section, each clamped to 0 .. the screen's size - 500.
    void ReadPlace(TIniFile& Ini, const QString& Section, int DefTop, int DefLeft);
    void WritePlace(TIniFile& Ini, const QString& Section);
    // The client area and the frame around it, fixed at this size.
    void FitClient(int W, int H);
    // Reads the section from the main window's setup, when there is one.
    void ReadOwnSetup();
    // An MDI child shows itself when it is made, as the window manager expects.
    void ShowInFrame();
    void closeEvent(QCloseEvent* E) override;
    // Asks the window's running loop to end at its next check.
    virtual void StopLoop() {}
    // The program the window belongs to.
    const TBuildProfile& Profile() const { return host_.Profile; }
    // The run control the window was handed; null without one.
    TRunControl* Run() const { return host_.Run; }
    bool Sweeping() const { return host_.Run && host_.Run->IsSweeping(); }
    // The run events the window follows and announces; null without them.
    TRunEvents* Events() const { return host_.Events; }
    // The window manager the window was handed; null without one.
    TFormMngr* Forms() const { return host_.Forms; }
    // The open window of kind F of the window's window manager (none without one).
    template <class T> T* OpenToolWindow(TToolForm F) const;
    // The device object the window was handed; null without one.
    TZmWin* Device() const { return host_.Device; }
    // The tuner state the window was handed (a tuner window is always handed one).
    TTunerData& Tuner() const { return *host_.Tuner; }

private:
    TToolHost host_;
    bool closed_ = false;
    int loops_ = 0;
    bool closeWanted_ = false;  // a close came while a loop ran
};

// The window manager's kind of a tool window made by Create, with the roles its
// family holds (not the window manager's owner): its section is written and
// read by the window's own WriteStp and ReadStp.
TToolFormKind ToolWindowKind(std::function<QWidget*()> Create);

// The window of kind F of Forms while it is open: nothing is handed to a window
// that was closed and waits to be freed.
template <class T> T* OpenToolWindow(const TFormMngr& Forms, TToolForm F)
{
    auto* w = qobject_cast<T*>(Forms.Form(F));
    return w && !w->Closed() ? w : nullptr;
}

template <class T> T* TToolWindow::OpenToolWindow(TToolForm F) const
{
    return host_.Forms ? ::OpenToolWindow<T>(*host_.Forms, F) : nullptr;
}
