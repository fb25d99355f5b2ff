#pragma once
// The main window: an MDI parent for the display and tool windows, owner of the
// setup INI file from creation to close (with an undo copy that lets a close
// without saving put the file back as it was), its own section "ZeltoForm", the
// menus and tool bars, and the start-up of the link when it is first shown.
#include "app/main_window.h"
#include "common/constants.h"
#include "device/build_profile.h"
#include "platform/ini_file.h"
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class TGDisplForm;
class TMainMenuBar;
struct TMainRunLoop;
#include "app/link_starter.h"

inline constexpr int32_t IdFailColor = 4437235;   // orange
inline constexpr int32_t SimWindowColor = 13816530;

class TForm1 : public QMainWindow, public TMainWindow {
    Q_OBJECT
public:
    // Starter: how this program opens its link; null chooses the profile's own.
    explicit TForm1(const TBuildProfile& Profile, std::unique_ptr<TLinkStarter> Starter = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    QMainWindow& Window() override { return *this; }
    const TBuildProfile& Profile() const override { return profile_; }

    TSharedSettings& Settings() override { return settings_; }
    const TSharedSettings& Settings() const override { return settings_; }
    TDdePublisher& DdePublisher() override { return Dde; }
    TRunEvents& Events() override;
    TFormMngr& Forms() override;

    // ---- the window's own data ----
    bool Sweeping = false;          // the run loop is active
    std::unique_ptr<TIniFile> AutoIniFile;   // the setup file, from creation to close
    TDdePublisher Dde;
    int32_t ZmSearchCount = 1;
    std::array<Byte, 20> ZmSearchList{};
    int32_t BkgColor = 0;
    bool WriteIni = true;
    QStringList SpravyZm;           // start-up failure lines
    QString NewStyleIniFPath;
    QString TempIniFPath;
    QString ExeDir;
    uint32_t DispSet = 36095;
    uint32_t SetOsiX = 24;
    bool TunerPresent = false;      // the selected device has a tuner
    bool ShowToolWarning = true;    // service edition: notice at the next start

    // ---- widgets (the menus, bars and status panels are the menu bar's) ----
    QMdiArea* MdiArea = nullptr;

    // ---- menu items and bars ----
    // A menu item or tool button by its name ("miExit", "sbRun1"); null when unknown.
    QAction* Item(const QString& Name) const override;
    // Every menu item and tool button of the main window itself.
    QList<QAction*> Items() const;
    // Binds Handler to the item Name, which is enabled from then on: an item does
    // something because a handler is bound to it. An empty handler binds an item
    // whose checked state is all it does.
    void Bind(const QString& Name, const std::function<void()>& Handler) override;
    // An item this edition never offers: disabled for good, and not pending.
    void Retire(const QString& Name);
    // Items present but disabled because their action is not part of this build.
    const QStringList& PendingItems() const override;
    QMenu* Menu(const QString& Name) const override;
    QToolBar* ToolBar(const QString& Name) const override;
    QLabel* StatusPanel(int Index) const override;
    QProgressBar* SamplesBar() const override;

    // ---- setup ----
    TIniFile* SetupFile() const override { return AutoIniFile.get(); }
    void ReadMainStp(TIniFile& Ini) override;
    // Writes the whole setup into Ini; nothing here can fail, the caller writes the
    // file and reports a failed write. Info goes to the device's section; Regular
    // selects the busy text.
    void WriteAllStp(TIniFile& Ini, const QString& Info, bool Regular) override;
    // A time-stamped copy of the setup in the backup folder; false when none was written.
    bool WriteIniBackup();
    void LoadDisplStp(TIniFile& Ini) override;
    // Connect Read to StartingUp and Write to WritingSetup.
    void OnStartingUp(QObject* Receiver, const std::function<void(TIniFile&)>& Read) override;
    void OnWritingSetup(QObject* Receiver, const std::function<void(TIniFile&)>& Write) override;
    int DisplWindowCount() const override;
    int OpenDisplayCount() const override;
    QList<QWidget*> DisplayWindows() const override;
    void CloseAllDisplays() override;
    QMdiArea* Mdi() const override { return MdiArea; }
    void RedrawAll() override;
    void ClearAll() override;
    void ImpressLastSweep() override;
    void ShowSpanInfo() override;
    bool AskPointsPerSweep() override;
    void AskPreTrigger(int32_t& PreTrigger) override;
    // Closes and frees display windows, the last first, until at most Keep remain.
    void CloseDisplays(int Keep);
    // Closes and frees every child window that is not a display, the last first.
    void CloseNonDisplForms();
    void ClrSBar1() override;
    void ShowHintInStatus(const QString& Hint);
    // The caption of the window, with the selected device when several are listed.
    QString MainCaption() const;
    void SetMainCaption();

    // ---- start-up and devices ----
    // Runs the first showing's work (also reached through the first show event).
    void FormShow();
    bool StartUpDone() const { return startUpDone_; }
    // The start-up has run to its end (a failed one closes the window).
    bool StartUpFinished() const { return startUpDone_ && !inStartUp_; }
    void ConnectAtStart();
    bool StartLink();
    void StartUpFailed();
    int32_t InitZelto(TIniFile& Ini);
    int32_t ReadZeltoData(QString& Msg);
    int32_t CheckSrvVersion();
    int32_t ShowSrvMismatch() override;
    void ShowIdentityState();
    void UpdateDeviceMenus();
    int32_t RestoreRunSendStates(TIniFile& Ini, int32_t N);
    int32_t RestoreBufferedRunSend() override;
    // Initialises every listed device from Stp, the selected one last. 1 when an
    // initialisation failed fatally, else 0.
    int32_t ReloadAllZeltos(TIniFile& Stp) override;
    // Selects device Index of the bus list: 0 when it already is, else InitZelto's result.
    int32_t SwitchToZelto(int32_t Index);
    // "ZELTO #i of n, Addr=a" of the selected device.
    QString SelectedZeltoToStr() const;
    TLinkStarter& LinkStarter() { return *starter_; }

    // ---- what the display windows ask of the main window ----
    void RefreshXaxis() override;
    void miExitNoIniClick() override;
    void miExitClick() override;
    bool IsSweeping() const override { return Sweeping; }
    // "&Run-Pause": starts the run loop and returns when it has ended; while it
    // runs (the click came through its message pump) it only asks for the end.
    void miSweepClick() override;
    // Asks the running loop to end.
    void KonciSweep() override;
    // "St&op Zelto": ends a run at once and stops the device.
    void ZmStop1Click() override;
    TMainRunLoop& RunLoop() override { return *runLoop_; }
    void SetSweeping(bool On) override { Sweeping = On; }
    void HoldReception(bool Held) override;
    TReceived Received() const override;
    // A new display window as an MDI child, connected to the run loop's feeder:
    // from section Section of Ini, or with default settings when Ini is null.
    QWidget* CreateDisplayWindow(TIniFile* Ini, const QString& Section) override;
    // Every display window writes its section ("DForm_" + its place).
    void WriteDisplayStps(TIniFile& Ini) const;
    // The DDE server serves from the window's creation to its destruction, so a
    // client may link at any time; "DDE Server" only switches publishing. A server
    // that could not be opened is tried again when the switch goes on.
    void OpenDdeServer();
    void DdeSwitched(bool On);
    int32_t PointsPerSweep() const override;

    // ---- menus ----
    void miFormColorClick();
    void ToggleStandardToolbar();
    void ToggleSignalToolbar();
    void HelpContents();
    // The enabled state of menus and buttons while the run loop runs or not.
    void EnableMenusForRun(bool Running) override;
    // The run loop calls this when it has unwound; a close asked for meanwhile goes on.
    void RunLoopFinished();
    // The simulator's answer to the device-management commands it cannot carry out.
    void NotInSimulationMsg() override;
    // First start of the simulator: the sample setups and tuner memories of the
    // program folder into the new user folder, never over a file already there.
    // Returns the number of files copied.
    int CopySampleFiles(const QString& FromDir);
    // The close has been answered and waits for the loops to unwind.
    bool CloseRequested() const { return CloseDecided(); }

    // The current colour of the client area as stored in the setup.
    int32_t WindowColor() const { return windowColor_; }
    void SetWindowColor(int32_t C);

    // What the close did with the setup file (for the program and its tests).
    enum class CloseOutcome { None, Saved, SaveFailed, Restored, Removed, KeptUnrestored };
    CloseOutcome LastCloseOutcome() const { return closeOutcome_; }

signals:
    // The first showing begins, before the link starts: families with a setup
    // section of their own outside the window manager read it (the sampling dialog).
    void StartingUp(TIniFile& Ini);
    // The setup is being saved: those families write their sections.
    void WritingSetup(TIniFile& Ini);
    // The first showing's work has ended (StartUpFinished() holds from here; a
    // failed one has closed the window).
    void StartUpEnded();

protected:
    void showEvent(QShowEvent* E) override;
    void moveEvent(QMoveEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    void FormCreate();
    // The whole window, its frame too, on the screen: at reading its place and
    // again once the window system has told its frame.
    bool frameKept_ = false;
    // The menus, tool bars and status bar, and what the window itself does on them.
    void CreateMenus();
    void ApplyEdition();
    void PrepareSetupFile();
    void ServiceNotice();
    // After a close without saving: the shown notice stays shown.
    void KeepNoticeShown();
    void OnTunerMenuShow();
    // The close's question (AskAtClose asks it): whether to close and, in Save,
    // whether to save the setup. A program that must terminate asks only about
    // saving; one that writes no setup back closes unasked.
    bool DecideClose(bool& Save);
    // Asks once (ClearReadOnly, DecideClose) and notes the answer; false = stay open.
    bool AskAtClose();
    // A close that came inside a wait, asked once the work depth is back at zero.
    void KeepCloseForDepthZero();
    // The decided close, carried out once the loops that held it have unwound.
    void CloseWhenLoopsDone();
    bool CloseDecided() const
    {
        return closeState_ == TCloseState::DecidedSave || closeState_ == TCloseState::DecidedNoSave;
    }
    void CloseChildren();
    void FinishWithoutSaving();
    void SaveAtClose();

    // The main window's own commands and those of the run.
    void BindMainWindowCommands();
    void BindRunCommands();

    TBuildProfile profile_;
    TSharedSettings settings_;
    std::unique_ptr<TLinkStarter> starter_;
    std::unique_ptr<TMainRunLoop> runLoop_;
    std::unique_ptr<TMainMenuBar> menus_;
    int32_t windowColor_ = 0;
    bool shownOnce_ = false;
    bool startUpDone_ = false;
    bool iniExistedAtStart_ = false;
    bool undoCopyMade_ = false;
    bool iniUnreadable_ = false;   // told at start; the run never writes over it
    // Where a close of the window stands.
    enum class TCloseState {
        Open,            // no close under way
        Kept,            // a close came inside a wait: asked once the work depth is zero
        Asking,          // the close question is open
        DecidedSave,     // answered: close and save, once the loops have unwound
        DecidedNoSave,   // answered: close without saving, once the loops have unwound
        Closing,         // the window is closing
    };
    TCloseState closeState_ = TCloseState::Open;
    bool inStartUp_ = false;
    bool versionAbort_ = false;
    bool noticeShown_ = false;   // the service notice was shown in this run
    CloseOutcome closeOutcome_ = CloseOutcome::None;
};

// The one main window while it exists.
extern TForm1* Form1;
