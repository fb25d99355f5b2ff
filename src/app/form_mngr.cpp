#include "app/form_mngr.h"
#include "platform/ini_file.h"
#include <QStringList>

TFormMngr FormMngr;

namespace {
// The order in which the wanted windows are created and re-read.
constexpr std::array<TToolForm, 7> StartOrder = {tfZeSmall, tfKaPic, tfSysInfo, tfZeRes, tfLog, tfKaSce, tfTrg};
// The order in which they write their sections.
constexpr std::array<TToolForm, 8> SaveOrder = {tfZeRes, tfZeSmall, tfLog, tfSysInfo, tfTrg, tfKaPic, tfKaSce, tfVerudAve};
}

bool& TFormMngr::OpenFlag(TToolForm F)
{
    switch (F) {
    case tfZeRes: return OpenZeResForm;
    case tfZeSmall: return OpenZeSmallForm;
    case tfLog: return OpenLogForm;
    case tfSysInfo: return OpenSysInfoForm;
    case tfTrg: return OpenTrgForm;
    case tfKaSce: return OpenKaSceForm;
    case tfKaPic: return OpenTunPicForm;
    default: return OpenVerudAveForm;
    }
}

bool& TFormMngr::AssignedFlag(TToolForm F)
{
    switch (F) {
    case tfZeRes: return ZeResFormAssigned;
    case tfZeSmall: return ZeSmallFormAssigned;
    case tfLog: return LogFormAssigned;
    case tfSysInfo: return SysInfoFormAssigned;
    case tfTrg: return TrgFormAssigned;
    case tfKaSce: return KaSceFormAssigned;
    case tfKaPic: return KaPicAssigned;
    default: return VerudAveFormAssigned;
    }
}

QString TFormMngr::OpenKey(TToolForm F)
{
    static const char* const keys[tfCount] = {"OpenZeResForm", "OpenZeSmallForm", "OpenLogForm",
                                              "OpenSysInfoForm", "OpenTrgForm", "OpenKaSceForm",
                                              "OpenTunPicForm", "OpenVerudAveForm"};
    return QString::fromLatin1(keys[F]);
}

QString TFormMngr::Caption(TToolForm F)
{
    static const char* const caps[tfCount] = {"Measurement Results", "Num Results", "Data Logging",
                                              "System Info", "Single-Shot Commands",
                                              "Stubs Motion Scenario", "Tuner View", "VerudAVE"};
    return QString::fromLatin1(caps[F]);
}

void TFormMngr::ClearOpenFormIndicators()
{
    for (int f = 0; f < tfCount; ++f) OpenFlag(TToolForm(f)) = false;
}

void TFormMngr::ClearFormAssignedIndicators()
{
    for (int f = 0; f < tfCount; ++f) AssignedFlag(TToolForm(f)) = false;
    ZeMdlFormAssigned = false;
    RhoChartAssigned = false;
}

void TFormMngr::RegisterZeMdlForm(TZeMdlFormKind Kind) { mdlKind_ = std::move(Kind); }

QWidget* TFormMngr::VytvorZeMdlForm(const QString& Cesta)
{
    if (mdl_ || !mdlKind_.Create) return mdl_.data();
    QWidget* w = mdlKind_.Create(MyOwner);
    if (!w) return nullptr;
    mdl_ = w;
    ZeMdlFormAssigned = true;
    QObject::connect(w, &QObject::destroyed, [this] {
        ZeMdlFormAssigned = false;
        mdl_ = nullptr;
    });
    if (!Cesta.isEmpty() && mdlKind_.ReadStp) mdlKind_.ReadStp(w, Cesta);
    w->show();
    return w;
}

void TFormMngr::RegisterKind(TToolForm F, TToolFormKind Kind) { kinds_[F] = std::move(Kind); }

QWidget* TFormMngr::Make(TToolForm F)
{
    if (!kinds_[F].Create) return nullptr;
    QWidget* w = kinds_[F].Create(MyOwner);
    if (!w) return nullptr;
    forms_[F] = w;
    AssignedFlag(F) = true;
    // Closing frees the window, and its going clears the flag, so that flag and
    // instance never disagree.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(w, &QObject::destroyed, [this, F] {
        AssignedFlag(F) = false;
        forms_[F] = nullptr;
    });
    // Whoever asked for it (the setup at start, a menu, the arrange), a window
    // that exists is on the screen and in the Window list: a flag set for a
    // window nobody can see would make the View item's first choice only close it.
    w->show();
    return w;
}

void TFormMngr::VytvorFormulare()
{
    if (mdlKind_.Create) {
        // The model is the device of the simulator: it is there from the start.
        OpenZeMdlForm = true;
        if (!mdl_) VytvorZeMdlForm(QString());
        OpenZeMdlForm = false;
    }
    for (TToolForm f : StartOrder) {
        if (!OpenFlag(f) || AssignedFlag(f)) continue;
        // A kind this program cannot make keeps its wish, so the setup saved
        // afterwards does not lose it.
        if (Make(f)) OpenFlag(f) = false;
    }
}

void TFormMngr::VytvorVerudAveForm(bool JeVerudave, TIniFile* StpFile)
{
    if (!JeVerudave || !OpenVerudAveForm || VerudAveFormAssigned) return;
    QWidget* w = Make(tfVerudAve);
    if (!w) return;
    if (StpFile && kinds_[tfVerudAve].ReadStp) kinds_[tfVerudAve].ReadStp(w, *StpFile);
    OpenVerudAveForm = false;
}

void TFormMngr::CitajSetupy(const QString& Cesta)
{
    TIniFile ini(Cesta);
    for (TToolForm f : StartOrder)
        if (forms_[f] && kinds_[f].ReadStp) kinds_[f].ReadStp(forms_[f], ini);
    if (mdl_ && mdlKind_.ReadStp) mdlKind_.ReadStp(mdl_, Cesta);
}

void TFormMngr::WriteToolStps(TIniFile& Ini)
{
    for (TToolForm f : SaveOrder) {
        if (forms_[f] && kinds_[f].WriteStp) kinds_[f].WriteStp(forms_[f], Ini);
        // The model's section comes after the single-shot window's.
        if (f == tfTrg && mdl_ && mdlKind_.WriteStp) mdlKind_.WriteStp(mdl_, Ini);
    }
}

bool TFormMngr::ToggleForm(TToolForm F)
{
    if (forms_[F]) {
        // The window may refuse; it goes (later) when it closed.
        return !forms_[F]->close();
    }
    return Make(F) != nullptr;
}

void TFormMngr::CloseAll()
{
    // The model window goes first: its close writes its setup and takes its chart along.
    if (mdl_) {
        mdl_->close();
        delete mdl_.data();
    }
    for (int f = 0; f < tfCount; ++f)
        if (forms_[f]) forms_[f]->close();
}

bool TFormMngr::IsKeptSection(const QString& Name)
{
    static const QStringList keep = {"RHOCHART", "ZERESFORM", "ZESMALLFORM", "TUNPIC", "LOGFORM",
                                     "SYSINFOFORM", "TRGFORM", "KASCEFORM", "MODEL", "VERUDAVEFORM"};
    return keep.contains(Name.toUpper());
}
