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
#include <QDir>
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
void CloseEveryWindow(TMainDisplays& Displays, TFormMngr& Forms)
{
    Displays.CloseAllDisplays();
    for (QMdiSubWindow* s : Displays.Mdi()->subWindowList()) {
        s->close();
        s->deleteLater();
    }
    Forms.CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Forms.ClearOpenFormIndicators();
}

// The program's setup file is one document with every object on it: a save
// under its name would start that document anew and empty the live setup.
bool IsOwnSetupFile(const TMainSetup& Setup, const QString& FileName)
{
    const TIniFile* own = Setup.SetupFile();
    if (!own || FileName.isEmpty()) return false;
    const QFileInfo a(FileName), b(own->FileName());
    if (QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath())) return true;
    // The same file under another name (a link to it).
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

const QString OwnSetupFileText = QStringLiteral("It is the setup file of this program");

QString CannotBeWrittenText(const QString& FileName, const QString& Why)
{
    return QStringLiteral("File \"") + FileName + QStringLiteral("\" cannot be written")
           + (Why.isEmpty() ? QString() : QStringLiteral("\r\n") + Why);
}

} // namespace

bool SaveSetupFile(TMainSetup& Setup, const QString& FileName, const QString& Info, QString* Error)
{
    if (IsOwnSetupFile(Setup, FileName)) {
        if (Error) *Error = OwnSetupFileText;
        return false;
    }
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
    CloseEveryWindow(Target.Displays, Target.Forms);
    Target.Setup.ReadMainStp(stp);
    Target.Devices.ReloadAllZeltos(stp);
    ZapisRunSendDoBufferov();
    run_stop_all_dlg(true, 0, -1, true);
    send_hush_all_dlg(true, 0, -1, true);
    Target.Setup.LoadDisplStp(stp);
    // A logging window made here is prepared by its family as it is made.
    Target.Forms.VytvorFormulare();
    Target.Forms.CitajSetupy(FileName);
    Target.Forms.VytvorVerudAveForm(CurrentZmCount() > 1, &stp);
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
    if (IsOwnSetupFile(Setup, name)) {
        ErrorBox(QString(), CannotBeWrittenText(name, OwnSetupFileText));
        return;
    }
    Settings.UserStpPath = name;
    // An existing file is replaced only once the new one is written whole, so a
    // failed save or a crash during the comment prompt leaves it as it was.
    const QFileInfo fi(name);
    const bool readOnly = fi.exists() && !fi.isWritable();
    // AskYesNo adds the question mark.
    if (readOnly && !AskYesNo(name + QStringLiteral(" is Read-Only - delete anyway"))) return;
    int32_t res = mrCancel;
    QString info;
    InputDlg(QStringLiteral("Enter Comment"), QStringLiteral("Comment :"), Settings.UserSetupInfo, res, info);
    Settings.UserSetupInfo = info;
    const QFileDevice::Permissions was = QFile::permissions(name);
    if (readOnly) ClearReadOnly(name);
    QString why;
    if (SaveSetupFile(Setup, Settings.UserStpPath, Settings.UserSetupInfo, &why)) return;
    if (readOnly) QFile::setPermissions(name, was);
    ErrorBox(QString(), CannotBeWrittenText(Settings.UserStpPath, why));
}

void miLoadStpClick(const TSetupLoadTarget& Target, TSharedSettings& Settings)
{
    QString name = QFileInfo(Settings.UserStpPath).fileName();
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Load System Setup"), DirOrDefault(Settings.UserStpPath, UserDir),
                                      StpFilter, QStringLiteral("stp"), name))
        return;
    // The open dialog insists on an existing file; a name typed past it is refused here.
    if (!QFileInfo::exists(name)) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" does not exist"));
        return;
    }
    // A file that cannot be read would load as defaults in place of the setup:
    // it is refused before anything changes. The check's document is the one
    // the load reads.
    const TIniFile check(name);
    if (check.ReadFailed()) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" cannot be read\r\n") + check.ReadError());
        return;
    }
    Settings.UserStpPath = name;
    QString info;
    LoadSetupFile(Target, name, info);
    if (!info.isEmpty()) ShowMessage(QStringLiteral("Setup info:\r\n") + info);
}
