#pragma once
// The main window as the tool families and the run loop's host see it: the
// window itself, its menu items and bars, the setup file, the settings of its
// section that the families share, and the few commands they call. The main
// window (TForm1) implements it; a family reaches the main window only through
// this header, so the families never depend on the window that registers them.
#include "app/dde_publisher.h"
#include "device/build_profile.h"
#include "platform/ini_file.h"
#include "plots/displ_host.h"
#include <QChar>
#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QObject;
class QProgressBar;
class QToolBar;
class QWidget;
struct TMainRunLoop;

// Colours are kept as the setup stores them: 0x00BBGGRR.
int32_t ColorToInt(const QColor& C);
QColor IntToColor(int32_t V);

class TMainWindow : public TDisplHost {
public:
    ~TMainWindow() override = default;

    // The window itself: its menu bar, status bar, size and picture.
    virtual QMainWindow& Window() = 0;
    virtual const TBuildProfile& Profile() const = 0;

    // ---- the settings of the window's section that families read and change ----
    bool Sweeping = false;          // the run loop is active
    int32_t n_pretrg = 0;
    int32_t PicTyp = 1;             // 0 BMP, 1 GIF, 2 JPG, 3 PNG
    int32_t PicArea = 1;            // 0 main window, 1 active plot
    bool SuspOnLow = false;
    bool MustTerminate = false;
    QChar SeparForTxtSave = QLatin1Char('.');
    std::unique_ptr<TIniFile> AutoIniFile;   // the setup file, from creation to close
    QString UserStpPath = QStringLiteral("1.stp");
    QString UserSetupInfo;
    QString SaveAsTxtPath = QStringLiteral("1.txt");
    QString TxtFilCmnt;
    TDdePublisher Dde;

    // ---- widgets ----
    QMdiArea* MdiArea = nullptr;
    QToolBar* tbStandard = nullptr;
    QToolBar* tbSignl = nullptr;
    QProgressBar* pbSamples = nullptr;
    QLabel* SBarPanel0 = nullptr;   // run-time warnings
    QLabel* SBarPanel1 = nullptr;   // hints, time-out text
    QMenu* mFile = nullptr;
    QMenu* mZelto = nullptr;
    QMenu* mTuner = nullptr;
    QMenu* mWindow = nullptr;
    QMenu* mView = nullptr;
    QMenu* mCommun = nullptr;
    QMenu* mTools = nullptr;
    QMenu* mHelp = nullptr;

    // ---- menu items ----
    // A menu item or tool button by its name ("miExit", "sbRun1"); null when unknown.
    virtual QAction* Item(const QString& Name) const = 0;
    // Binds Handler to the item Name, which is enabled from then on: an item does
    // something because a handler is bound to it. An empty handler binds an item
    // whose checked state is all it does.
    virtual void Bind(const QString& Name, const std::function<void()>& Handler) = 0;
    // Items present but disabled because their action is not part of this build.
    virtual const QStringList& PendingItems() const = 0;

    // ---- setup ----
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

    // ---- devices ----
    // Initialises every listed device from Stp, the selected one last. 1 when an
    // initialisation failed fatally, else 0.
    virtual int32_t ReloadAllZeltos(TIniFile& Stp) = 0;
    virtual int32_t RestoreBufferedRunSend() = 0;
    // The notice that the device's server version does not suit the program; the
    // answer is the button chosen.
    virtual int32_t ShowSrvMismatch() = 0;
    // The simulator's answer to the device-management commands it cannot carry out.
    virtual void NotInSimulationMsg() = 0;

    // ---- display windows ----
    virtual int DisplWindowCount() const = 0;
    virtual QList<QWidget*> DisplayWindows() const = 0;
    virtual void CloseAllDisplays() = 0;
    // A new display window as an MDI child, connected to the run loop's feeder:
    // from section Section of Ini, or with default settings when Ini is null.
    virtual QWidget* CreateDisplayWindow(TIniFile* Ini, const QString& Section) = 0;

    // ---- the run ----
    virtual TMainRunLoop& RunLoop() = 0;
    // Asks the running loop to end.
    virtual void KonciSweep() = 0;
    // "St&op Zelto": ends a run at once and stops the device.
    virtual void ZmStop1Click() = 0;
    // The enabled state of menus and buttons while the run loop runs or not.
    virtual void EnableMenusForRun(bool Running) = 0;

    // ---- status bar ----
    virtual void ClrSBar1() = 0;
};

// The one main window while it exists, else null.
TMainWindow* MainWindow();
