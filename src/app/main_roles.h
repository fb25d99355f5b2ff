#pragma once
// The main window in the small parts a tool family needs of it. The main window
// (TForm1) implements them all; a family is given at its registration only the
// parts it uses, so a test can hand it a small stand-in instead of the window.
//   TMainItems     the menu items and buttons, the menus and bars a family extends
//   TMainSetup     the setup file and the hooks that read and write it
//   TMainDevices   the device commands the window carries out for a family
//   TRunControl    the run loop: its state, start, end and the hold of reception
//   TMainDisplays  the display windows, the MDI area they sit in and their redraw
//   TSharedSettings the settings of the window's section that families read and change
#include <QChar>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QObject;
class QProgressBar;
class QToolBar;
class QWidget;
class TIniFile;

// Colours are kept as the setup stores them: 0x00BBGGRR.
int32_t ColorToInt(const QColor& C);
QColor IntToColor(int32_t V);

struct TSharedSettings {
    int32_t n_pretrg = 0;
    int32_t PicTyp = 1;             // 0 BMP, 1 GIF, 2 JPG, 3 PNG
    int32_t PicArea = 1;            // 0 main window, 1 active plot
    bool SuspOnLow = false;
    bool MustTerminate = false;
    QChar SeparForTxtSave = QLatin1Char('.');
    QString UserStpPath = QStringLiteral("1.stp");
    QString UserSetupInfo;
    QString SaveAsTxtPath = QStringLiteral("1.txt");
    QString TxtFilCmnt;
};

class TMainItems {
public:
    virtual ~TMainItems() = default;
    // A menu item or tool button by its name ("miExit", "sbRun1"); null when unknown.
    virtual QAction* Item(const QString& Name) const = 0;
    // Binds Handler to the item Name, which is enabled from then on: an item does
    // something because a handler is bound to it. An empty handler binds an item
    // whose checked state is all it does.
    virtual void Bind(const QString& Name, const std::function<void()>& Handler) = 0;
    // Items present but disabled because their action is not part of this build.
    virtual const QStringList& PendingItems() const = 0;
    // A menu of the menu bar by its name ("mFile", "mZelto", "mWindow", "mCommun",
    // "mTuner", "mView", "mTools", "mHelp"); null when unknown.
    virtual QMenu* Menu(const QString& Name) const = 0;
    // A tool bar by its name ("tbStandard", "tbSignl"); null when unknown.
    virtual QToolBar* ToolBar(const QString& Name) const = 0;
    // The status bar's text panels: 0 run-time warnings, 1 hints and time-outs.
    virtual QLabel* StatusPanel(int Index) const = 0;
    // The status bar's progress of the samples.
    virtual QProgressBar* SamplesBar() const = 0;
    virtual void ClrSBar1() = 0;
};

class TMainSetup {
public:
    virtual ~TMainSetup() = default;
    // The setup file from the window's creation to its close, else null.
    virtual TIniFile* SetupFile() const = 0;
    virtual void ReadMainStp(TIniFile& Ini) = 0;
    // Writes the whole setup into Ini; nothing here can fail, the caller writes the
    // file and reports a failed write. Info goes to the device's section; Regular
    // selects the busy text.
    virtual void WriteAllStp(TIniFile& Ini, const QString& Info, bool Regular) = 0;
    virtual void LoadDisplStp(TIniFile& Ini) = 0;
    // Families with a setup section of their own outside the window manager: Read
    // runs at the first showing, before the link starts; Write whenever the setup
    // is saved. Both stop when Receiver goes.
    virtual void OnStartingUp(QObject* Receiver, const std::function<void(TIniFile&)>& Read) = 0;
    virtual void OnWritingSetup(QObject* Receiver, const std::function<void(TIniFile&)>& Write) = 0;
};

class TMainDevices {
public:
    virtual ~TMainDevices() = default;
    // Initialises every listed device from Stp, the selected one last. 1 when an
    // initialisation failed fatally, else 0.
    virtual int32_t ReloadAllZeltos(TIniFile& Stp) = 0;
    virtual int32_t RestoreBufferedRunSend() = 0;
    // The notice that the device's server version does not suit the program; the
    // answer is the button chosen.
    virtual int32_t ShowSrvMismatch() = 0;
    // The simulator's answer to the device-management commands it cannot carry out.
    virtual void NotInSimulationMsg() = 0;
};

class TRunControl {
public:
    virtual ~TRunControl() = default;
    virtual bool IsSweeping() const = 0;
    // "&Run-Pause": starts the run loop and returns when it has ended; while it
    // runs only asks for the end.
    virtual void miSweepClick() = 0;
    // Asks the running loop to end.
    virtual void KonciSweep() = 0;
    // "St&op Zelto": ends a run at once and stops the device.
    virtual void ZmStop1Click() = 0;
    // While held, the run loop receives no records (a stub being dragged keeps its
    // drawn place).
    virtual void HoldReception(bool Held) = 0;
    // What the last run (or the one running) received.
    struct TReceived {
        int64_t Records = 0;        // records received and decoded
        int64_t Bursts = 0;         // complete bursts handled
        bool DroppedBurst = false;  // a burst cut off by the end of the run was dropped
    };
    virtual TReceived Received() const = 0;
};

class TMainDisplays {
public:
    virtual ~TMainDisplays() = default;
    // The MDI area of the main window, which holds the display and tool windows.
    virtual QMdiArea* Mdi() const = 0;
    virtual int DisplWindowCount() const = 0;
    // The display windows not closed (a closed one waits only for its deletion).
    virtual int OpenDisplayCount() const = 0;
    virtual QList<QWidget*> DisplayWindows() const = 0;
    virtual void CloseAllDisplays() = 0;
    // A new display window as an MDI child, connected to the run loop's feeder:
    // from section Section of Ini, or with default settings when Ini is null.
    virtual QWidget* CreateDisplayWindow(TIniFile* Ini, const QString& Section) = 0;
    // Adapts the X axis of every display to the points per sweep.
    virtual void RefreshXaxis() = 0;
    // Every display drawn again from its data; cleared; the last sweep impressed.
    virtual void RedrawAll() = 0;
    virtual void ClearAll() = 0;
    virtual void ImpressLastSweep() = 0;
    // The span of the sweep shown in the displays' captions.
    virtual void ShowSpanInfo() = 0;
    // The user's points per sweep and pre-trigger, asked for; true when changed.
    virtual bool AskPointsPerSweep() = 0;
    virtual void AskPreTrigger(int32_t& PreTrigger) = 0;
};
