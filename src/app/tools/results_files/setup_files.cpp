#include "app/tools/results_files/setup_files.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "common/busy_window.h"
#include "common/files.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/command_frame.h"
#include "device/device_object.h"
#include "device/device_setup_section.h"
#include "device/tuner_state.h"
#include "device/zm_link.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString StpFilter = QStringLiteral("Setup file (*.stp)|*.stp|Any file (*.*)|*.*");

void SelectZelto(int32_t Index)
{
    if (TZmLink* l = CurrentLink()) l->SetZmIndex(Index);
}

QString SectionOf(int32_t Index) { return QStringLiteral("ZmKaStp") + QString::number(Index); }

// Every MDI child goes, display windows first, and is gone when this returns, so
// the windows of the loaded setup are made anew.
void CloseEveryWindow(TMainDisplays& Displays)
{
    Displays.CloseAllDisplays();
    for (QMdiSubWindow* s : Displays.Mdi()->subWindowList()) {
        s->close();
        s->deleteLater();
    }
    FormMngr.CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FormMngr.ClearOpenFormIndicators();
}

} // namespace

bool SaveSetupFile(TMainSetup& Setup, const QString& FileName, const QString& Info, QString* Error)
{
    TIniFile stp(FileName);
    // The file holds only what this save writes; until it is written whole the
    // old one stays on the disk.
    stp.Clear();
    Setup.WriteAllStp(stp, Info, true);
    const int32_t selected = CurrentZmIndex();
    const int32_t count = CurrentZmCount();
    if (ZmWin && count > 1) {
        QString ignored;
        for (int32_t v = 1; v <= count; ++v) {
            // A device without a section in the setup has no settings in the
            // program to save: reading it would hand it another device's.
            if (v == selected || !Setup.SetupFile()->SectionExists(SectionOf(v))) continue;
            SelectZelto(v);
            ReadZeltoStp(*Setup.SetupFile(), ignored);
            WriteStp(v, stp, Info);
        }
        SelectZelto(selected);
        ReadZeltoStp(stp, ignored);
    }
    if (stp.UpdateFile()) return true;
    if (Error) *Error = stp.LastError();
    stp.DiscardChanges();
    return false;
}

void LoadSetupFile(const TSetupLoadTarget& Target, const QString& FileName, QString& Info)
{
    TIniFile stp(FileName);
    CloseEveryWindow(Target.Displays);
    Target.Setup.ReadMainStp(stp);
    Target.Devices.ReloadAllZeltos(stp);
    ZapisRunSendDoBufferov();
    run_stop_all_dlg(true, 0, -1, true);
    send_hush_all_dlg(true, 0, -1, true);
    Target.Setup.LoadDisplStp(stp);
    // A logging window made here is prepared by its family as it is made.
    FormMngr.VytvorFormulare();
    FormMngr.CitajSetupy(FileName);
    FormMngr.VytvorVerudAveForm(CurrentZmCount() > 1, &stp);
    Info = stp.ReadString(SectionOf(CurrentZmIndex()), QStringLiteral("SetupInfo"), QString());
    Target.Devices.RestoreBufferedRunSend();
    Target.Window.showNormal();
}

void miSaveStpClick(TMainSetup& Setup, TSharedSettings& Settings)
{
    QString name = QFileInfo(Settings.UserStpPath).fileName();
    if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Save Current System Setup"),
                                      DirOrDefault(Settings.UserStpPath, UserDir), StpFilter, QStringLiteral("stp"),
                                      name))
        return;
    Settings.UserStpPath = name;
    // An existing file is replaced only once the new one is written whole, so a
    // failed save or a crash during the comment prompt leaves it as it was.
    const QFileInfo fi(name);
    const bool readOnly = fi.exists() && !fi.isWritable();
    if (readOnly && !AskYesNo(name + QStringLiteral(" is Read-Only - delete anyway?"))) return;
    int32_t res = mrCancel;
    QString info;
    InputDlg(QStringLiteral("Enter Comment"), QStringLiteral("Comment :"), Settings.UserSetupInfo, res, info);
    Settings.UserSetupInfo = info;
    const QFileDevice::Permissions was = QFile::permissions(name);
    if (readOnly) ClearReadOnly(name);
    QString why;
    if (SaveSetupFile(Setup, Settings.UserStpPath, Settings.UserSetupInfo, &why)) return;
    if (readOnly) QFile::setPermissions(name, was);
    ErrorBox(QString(), QStringLiteral("File \"") + Settings.UserStpPath + QStringLiteral("\" cannot be written")
                            + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
}

void miLoadStpClick(const TSetupLoadTarget& Target, TSharedSettings& Settings)
{
    QString name = QFileInfo(Settings.UserStpPath).fileName();
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Load System Setup"), DirOrDefault(Settings.UserStpPath, UserDir),
                                      StpFilter, QStringLiteral("stp"), name))
        return;
    // The open dialog insists on an existing file; a name typed past it is refused here.
    if (!QFileInfo(name).isFile()) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" does not exist"));
        return;
    }
    Settings.UserStpPath = name;
    QString info;
    LoadSetupFile(Target, name, info);
    if (!info.isEmpty()) ShowMessage(QStringLiteral("Setup info:\r\n") + info);
}
