/*
 * Carries out the firmware reinstallation and the motor reprogramming, from the first question to
 * the device's restart. Reinstall runs ReinstallSteps, which stops the device, sends the listed
 * files and, if the list asks for it, reprograms the motors; each step that ends early leaves its
 * cause in a TReinstallOutcome. Reinstall then turns that outcome into one closing box and
 * restarts the device if the user agrees. Message boxes answer with the index of the pressed
 * button in the list given to them, so 0 is the first button.
 */
#include "app/tools/device_service/device_service_family.h"
#include "platform/file_reading.h"
#include "app/main_roles.h"
#include "app/tools/device_service/file_list.h"
#include "app/tools/device_service/service_common.h"
#include "common/busy_window.h"
#include "common/constants.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "common/wait_window.h"
#include "device/command_reports.h"
#include "device/file_transfer.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "platform/deferred_work.h"
#include "platform/known_folders.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

constexpr Byte srvRestart = 80;

const QString RestartOffer = QStringLiteral(
    "  1. ZELTO device must be restarted\r\n"
    "  2. This program must be terminated\r\n"
    "Otherwise, the system may behave erratically.\r\n"
    "Press OK to execute or Cancel to skip these operations.");

// The report line after the source name, and whether the entry is offered again.
QString SendOutcome(int32_t R, bool& Retry)
{
    // An unknown code keeps this and is offered again. It is cleared for success, for a full disk,
    // which ends the whole transfer, and for a missing source file.
    Retry = true;
    switch (R) {
    case 0: Retry = false; return QStringLiteral(" :  PASS");
    case 7:
    case 8: return QStringLiteral(" :  FAIL (Communication error)");
    case 10: Retry = false; return QStringLiteral(" :  FAIL (ZELTO disk full)");
    case 11: return QStringLiteral(" :  FAIL (Target path not found)");
    case 13: Retry = false; return QStringLiteral(" :  Source file not found");
    case 138: return QStringLiteral(" :  FILE REJECTED (ZELTO Identity Error)");
    default: return QStringLiteral(" :  FAIL");
    }
}

// The list's names are upper-cased; on a case-sensitive disk the file is the
// one of the folder whose name matches without regard to case.
QString LocalSource(const QString& Folder, const QString& Name)
{
    const QDir dir(Folder);
    // The first match wins. Without one the name is passed on as listed, and the transfer reports
    // the failure.
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(Name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return dir.filePath(Name);
}

// Clears the status bar however the transfer ends.
struct StatusBarCleared {
    TMainItems& Items;
    ~StatusBarCleared() { Items.ClrSBar1(); }
};

} // namespace

bool ReprogMotors()
{
    ShowWait(QString(), QStringLiteral("Reprogramming motors..."));
    // The flags start as failed, so a step that leaves its flag untouched is not taken for a
    // success.
    Byte P = 1, Z = 1, I = 1;
    const int32_t R = reprog_motors(P, Z, I);
    FreeWait();
    // When the command itself fails the three flags are not looked at; its own result is shown
    // instead.
    if (R != 0) {
        ShowCmdResult(QStringLiteral("Reprogram Motors"), R);
        return false;
    }
    // A flag of 0 means success, while FailOkS holds the success text at index 1, hence the
    // reversal.
    auto okFail = [](Byte Flag) { return FailOkS[Flag == 0 ? 1 : 0]; };
    ShowMessage(QStringLiteral("Reprogram Motors Results:\r\n   Parameters: ") + okFail(P) + QStringLiteral("\r\n") +
                QStringLiteral("   Zero Steps: ") + okFail(Z) + QStringLiteral("\r\n") + QStringLiteral("   Init Data: ") +
                okFail(I));
    return P == 0 && Z == 0 && I == 0;
}

int32_t SendFileListFiles(TMainItems& Items, bool& Motors, QString* Unreadable)
{
    StatusBarCleared cleared{Items};
    const QString sub = UserDir + QStringLiteral("Reinstall/");
    QString name = QStringLiteral("FileList.txt");
    // Returns 1 before Motors is touched, so the caller has to initialise it.
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Reinstall ZELTO: Open FileList"),
                                      QDir(sub).exists() ? sub : UserDir,
                                      QStringLiteral("FileList files (*.txt)|*.txt|Any file (*.*)|*.*"), QString(), name) ||
        name.isEmpty() || !QFileInfo(name).isFile())
        return 1;
    Motors = false;
    QFile file(name);
    // An unreadable file and a list without entries both give 2; only the text in Unreadable tells
    // them apart.
    if (QString why; OpenRegularFile(file, why, FileListMaxFileBytes) != TOpenResult::Opened) {
        if (Unreadable) *Unreadable = CannotReadText(name, why);
        return 2;
    }
    const TFileList list = ParseFileList(file.readAll());
    Motors = list.Motors;
    if (list.Entries.isEmpty()) return 2;
    // Sources are looked up beside the list, wherever the user opened it from, not in the current
    // directory.
    const QString folder = QFileInfo(name).absolutePath();

    // The entries still to be sent. After a round in which 2 of 10 fail and can be retried, the
    // next round sends just those 2 and counts "1 of 2".
    QList<TFileListEntry> W = list.Entries;
    // The transfers, their reports and the retry questions: a close meanwhile waits for their end.
    TWorkDepth transferring;
    for (;;) {
        ShowBusy(QStringLiteral("Sending files to ZELTO..."), aviCopyFiles);
        Items.StatusPanel(0)->setText(QStringLiteral("WAIT"));
        QString report;
        QList<TFileListEntry> failed;
        bool diskFull = false;
        // A full disk ends the round at once: the remaining entries are not tried, and earlier
        // failures are not offered again.
        for (int i = 0; i < W.size() && !diskFull; ++i) {
            const TFileListEntry& e = W[i];
            BusyInfo(QString::asprintf("Sending (%d of %d) to: %s", i + 1, int(W.size()), qPrintable(e.Target)));
            const int32_t R = SendFileToZelto(LocalSource(folder, e.Source), e.Target);
            bool retry = false;
            report += QStringLiteral("\r\n") + e.Source + SendOutcome(R, retry);
            if (retry) failed.push_back(e);
            diskFull = R == 10;
        }
        // The busy window goes before the report opens, since the report waits for the user.
        FreeBusy();
        ShowMessage(QStringLiteral("File Transfer Report:\r\n") + report);
        if (diskFull) return 3;
        if (failed.isEmpty()) return 0;
        QString ask = QStringLiteral("Transfer of the following files failed:");
        for (const TFileListEntry& e : failed) ask += QStringLiteral("\r\n") + e.Source;
        ask += QStringLiteral("\r\n") + QStringLiteral("Retry?");
        // Any answer but Yes, closing the box included, gives up with 4.
        if (CurrentPrompts().MessageDlg(QString(), ask, MsgKind::Error, {BtnYes, BtnNo}, 0) != 0) return 4;
        W = failed;
    }
}

namespace {

// What the steps of a reinstallation leave for its closing box: the box type,
// the cause, whether the device is to be restarted, success, motors skipped.
struct TReinstallOutcome {
    // The defaults describe a run that stopped before doing anything: no success, no restart, no
    // error. A step that returns early sets just what differs.
    MsgKind B = MsgKind::Information;
    QString C;
    bool N = false, S = false, M = false;
};

void ReinstallSteps(TRunControl& Run, TMainItems& Items, TReinstallOutcome& O)
{
    MsgKind& B = O.B;
    QString& C = O.C;
    bool &N = O.N, &S = O.S, &M = O.M;
    // The device is stopped before the user is asked, so an abort at the next question leaves it
    // stopped.
    if (!StopDeviceFirst(Run)) {
        C = NotStoppedText();
        B = MsgKind::Error;
        return;
    }
    if (CurrentPrompts().MessageDlg(QString(),
                                    QStringLiteral("ZELTO firmware reinstallation is about to start.\r\n"
                                                   "Press OK to continue or Abort to cancel."),
                                    MsgKind::Confirmation, {BtnOK, BtnAbort}, 0) != 0) {
        C = QStringLiteral("User abort.");
        return;
    }
    // From here on files on the device may change, so a restart is due even if the transfer fails
    // halfway. Results 1 and 2 take it back, because nothing was sent; 3 and 4 keep it.
    N = true;
    bool motors = false;
    QString unreadable;
    const int32_t E = SendFileListFiles(Items, motors, &unreadable);
    S = E == 0;
    switch (E) {
    case 1: C = QStringLiteral("Open FileList operation cancelled."); N = false; break;
    case 2:
        C = QStringLiteral("No valid file for Reinstall found in FileList file.");
        if (!unreadable.isEmpty()) C += QStringLiteral("\r\n") + unreadable;   // and why, in the same box
        N = false;
        break;
    case 3: C = QStringLiteral("ZELTO disk full - file transfer aborted."); break;
    case 4: C = QStringLiteral("Some FileList files could not be transferred to ZELTO."); break;
    default: break;
    }
    if (E != 0) {
        B = MsgKind::Error;
        return;
    }
    // Read only after a complete transfer, because the flag can be set even when the list had no
    // valid entry.
    if (!motors) return;
    if (CurrentPrompts().MessageDlg(QString(),
                                    QStringLiteral("Files have been transferred successfully.\r\n"
                                                   "Now the instructions require to reprogram motors.\r\n"
                                                   "Press OK to continue or Cancel to skip"),
                                    MsgKind::Confirmation, {BtnOK, BtnCancel}, 0) != 0) {
        // Skipping the motors still counts as success; the closing text only adds that this part
        // was cancelled.
        M = true;
        return;
    }
    // The motors are reprogrammed only after the tuner parameters were read. Enabled follows each
    // attempt, so giving up leaves it off. Retry is button 1; any other answer ends with an error,
    // yet the restart is still offered because the files are already on the device.
    for (;;) {
        const bool read = read_tuner_par(true) == 0;
        TunSendPar.Enabled = read;
        if (read) break;
        if (CurrentPrompts().MessageDlg(QString(), QStringLiteral("TUN.MEM read fail."), MsgKind::Error,
                                        {BtnAbort, BtnRetry}, 0) != 1) {
            S = false;
            C = QStringLiteral("Fatal error: TUN.MEM read fail. You should terminate the program.");
            B = MsgKind::Error;
            return;
        }
    }
    // The motor result replaces the transfer's success, so failed motors make the whole
    // reinstallation count as failed.
    S = ReprogMotors();
    if (!S) {
        C = QStringLiteral("Motors reprogramming fail.");
        B = MsgKind::Error;
    }
}

} // namespace

bool Reinstall(TRunControl& Run, TMainItems& Items)
{
    TReinstallOutcome O;
    ReinstallSteps(Run, Items, O);
    const MsgKind B = O.B;
    const QString& C = O.C;
    const bool S = O.S, M = O.M;
    bool N = O.N;
    QString text = QStringLiteral("ZELTO reinstallation ");
    if (S)
        text += QStringLiteral("completed successfully.") +
                (M ? QStringLiteral("\r\nReprogram Motors operation cancelled.") : QString());
    else
        text += QStringLiteral("cancelled, incomplete or failed.") +
                (C.isEmpty() ? QString() : QStringLiteral("\r\nCause:\r\n") + C);
    // Nothing reached the device: the box only informs, and false lets the program carry on.
    if (!N) {
        CurrentPrompts().MessageDlg(QString(), text, B, {BtnOK}, 0);
        return false;
    }
    text += QStringLiteral("\r\n\r\nNow, for the complete or partial Reinstall to take effect:\r\n") + RestartOffer;
    // From here N means that the user agreed. On Cancel no restart is sent and the program goes
    // on.
    N = CurrentPrompts().MessageDlg(QString(), text, B, {BtnOK, BtnCancel}, 0) == 0;
    if (N) halt_server(srvRestart);
    return N;
}

void miReprogMotClick(TSharedSettings& Settings, QMainWindow& Window)
{
    // A failed reprogramming has already shown its own report, so no restart is offered after it.
    if (!AskYesNo(QStringLiteral("Are you sure you wish to reprogram motors")) || !ReprogMotors()) return;
    if (CurrentPrompts().MessageDlg(QString(),
                                    QStringLiteral("Now, for the motors reprogramming to take effect:\r\n") + RestartOffer,
                                    MsgKind::Information, {BtnOK, BtnCancel}, 0) != 0)
        return;
    // The restart is sent before the program starts to close.
    halt_server(srvRestart);
    TerminateProgram(Settings, Window);
}
