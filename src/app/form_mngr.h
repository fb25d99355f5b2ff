#pragma once
// The window manager: for each optional tool window, whether the setup wants it
// open at start and whether it exists now; it creates the wanted ones, lets the
// existing ones reload their sections, and knows which setup sections survive a
// save. The tool windows register how they are made; a kind that nobody has
// registered is simply never created.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class TIniFile;

// In the order of the manager's flags.
enum TToolForm : int {
    tfZeRes,      // "Measurement Results"
    tfZeSmall,    // "Num Results"
    tfLog,        // "Data Logging"
    tfSysInfo,    // "System Info"
    tfTrg,        // "Single-Shot Commands"
    tfKaSce,      // "Stubs Motion Scenario"
    tfKaPic,      // "Tuner View"
    tfVerudAve,   // "VerudAVE"
    tfCount
};

// How one kind of tool window is made and how it keeps its setup section.
struct TToolFormKind {
    // Makes the window owned by Owner; it reads its own section in its creation.
    std::function<QWidget*(QWidget* Owner)> Create;
    std::function<void(QWidget* W, TIniFile& Ini)> WriteStp;
    std::function<void(QWidget* W, TIniFile& Ini)> ReadStp;
};

// The simulator's model window: made by the simulator program, which the app
// library does not link; Create reads the program's setup file in its creation.
struct TZeMdlFormKind {
    std::function<QWidget*(QWidget* Owner)> Create;
    std::function<void(QWidget* W, TIniFile& Ini)> WriteStp;
    std::function<void(QWidget* W, const QString& Cesta)> ReadStp;
    // What the system info window does to the model of window W: loading a
    // ".mem" file into it (0, or the code of the failure it reported), and
    // setting its maximum stub insertion in mm (0: the motor's full travel).
    // Both leave the tuner records as the model now has them.
    std::function<int32_t(QWidget* W, const QString& Path)> LoadMem;
    std::function<void(QWidget* W, double Mm)> SetMaxInsertion;
};

class TFormMngr {
public:
    QWidget* MyOwner = nullptr;

    bool OpenZeResForm = false, OpenZeSmallForm = false, OpenLogForm = false, OpenSysInfoForm = false,
         OpenTrgForm = false, OpenKaSceForm = false, OpenTunPicForm = false, OpenVerudAveForm = false;
    bool ZeResFormAssigned = false, ZeSmallFormAssigned = false, LogFormAssigned = false,
         SysInfoFormAssigned = false, TrgFormAssigned = false, KaSceFormAssigned = false,
         KaPicAssigned = false, VerudAveFormAssigned = false;
    // Simulator only: the model window and the reflection chart.
    bool OpenZeMdlForm = false, ZeMdlFormAssigned = false, RhoChartAssigned = false;

    bool& OpenFlag(TToolForm F);
    bool& AssignedFlag(TToolForm F);
    // The setup key of the "Open" flag ("OpenZeResForm", ...).
    static QString OpenKey(TToolForm F);
    static QString Caption(TToolForm F);

    void AssignOwner(QWidget* Ownr) { MyOwner = Ownr; }
    void ClearOpenFormIndicators();
    void ClearFormAssignedIndicators();

    // Registers (or, with an empty kind, removes) how windows of kind F are made.
    void RegisterKind(TToolForm F, TToolFormKind Kind);
    bool KindKnown(TToolForm F) const { return bool(kinds_[F].Create); }

    // The window of kind F while it exists.
    QWidget* Form(TToolForm F) const { return forms_[F].data(); }

    // Creates every wanted window that does not exist, in the start order; with a
    // model window kind registered, the model window first, always.
    void VytvorFormulare();
    // Registers (or, with an empty kind, removes) how the model window is made.
    void RegisterZeMdlForm(TZeMdlFormKind Kind);
    bool ZeMdlKnown() const { return bool(mdlKind_.Create); }
    const TZeMdlFormKind& ZeMdlKind() const { return mdlKind_; }
    QWidget* ZeMdlForm() const { return mdl_.data(); }
    // Makes the model window when it is missing; a non-empty Cesta is a setup
    // file it reads a second time. Returns the window (null when none can be made).
    QWidget* VytvorZeMdlForm(const QString& Cesta);
    // The VerudAVE window, when JeVerudave and it is wanted and missing; with a
    // setup file given, the new window also reads its section from it.
    void VytvorVerudAveForm(bool JeVerudave, TIniFile* StpFile);
    // Opens the INI file at Cesta and lets each existing window (not VerudAVE) read
    // its section.
    void CitajSetupy(const QString& Cesta);
    // Each existing tool window writes its section, in the save order.
    void WriteToolStps(TIniFile& Ini);
    // Makes the window when it is missing, closes (and so frees) it when it exists.
    // Returns whether it exists afterwards.
    bool ToggleForm(TToolForm F);
    // Closes every tool window.
    void CloseAll();

    // True for the sections a setup save keeps although nobody rewrites them.
    static bool IsKeptSection(const QString& Name);

private:
    // Makes and shows one window when its kind is known; the flag follows the
    // window's life.
    QWidget* Make(TToolForm F);

    std::array<TToolFormKind, tfCount> kinds_{};
    std::array<QPointer<QWidget>, tfCount> forms_{};
    TZeMdlFormKind mdlKind_;
    QPointer<QWidget> mdl_;
};

// The one window manager of the program.
extern TFormMngr FormMngr;
