/*
 * Moves files between the PC and the device's disk and halts or restarts the device's server, all
 * from menu commands. RegisterDeviceFilesFamily ties each command to a handler; most handlers
 * first ask NotApplicable, which stops them in simulation or when the link gives a reason. A
 * transfer then goes through the file choice, stop_all_or_abort, the busy window and the report,
 * in that order. ProgressInBusyWindow feeds the byte count to the busy window while it is in
 * scope. Result codes become text in ReportLine for sent files, while SendServer words its own
 * report.
 */
#include "app/tools/device_files/device_files_family.h"
#include "platform/atomic_save.h"
#include "app/main_roles.h"
#include "app/tools/device_service/service_common.h"
#include "common/busy_window.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/build_profile.h"
#include "device/command_frame.h"
#include "device/device_object.h"
#include "device/file_transfer.h"
#include "device/tuner_operations.h"
#include "device/zm_link.h"
#include "platform/deferred_work.h"
#include "platform/known_folders.h"
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>

namespace {

const QString Pass = QStringLiteral(" :   PASS");
const QString FailDiskFull = QStringLiteral(" :   FAIL (DISK FULL)");
// Codes with a wording of their own in ReportLine. 139 is also set by miSendToZeltoClick itself,
// for a file it refuses to send; 138 is not set here and can only come back from a transfer.
constexpr int32_t rcUploadForbidden = 139, rcIdentityError = 138;
const QString SendFilter = QStringLiteral(
    "System config files (*.cfg)|*.cfg|System memory files (*.mem)|*.mem|Server program SrvZe.exe|srvze.exe|"
    "Config & Memory files & Server|*.cfg;*.mem;srvze.exe|Autoexec.bat & Config.sys|autoexec.bat;config.sys|"
    "Any file (*.*)|*.*");
// The first five entries must keep the order of the fixed names in miLoadFromZeltoClick, which
// uses the chosen filter's index to pick the file. Index 2, for example, is Rs232.cfg in both;
// index 5, any file, has no fixed name.
const QString LoadFilter = QStringLiteral(
    "ZELTO config|Zel.cfg|Tuner config|Tun.cfg|RS232 config|Rs232.cfg|CAN config|Can.cfg|Server|SrvZe.exe|Any file|*.*");

// The simulator's notice, or the link's when it cannot reach the device's disk
// and server; true when shown.
bool NotApplicable(TMainDevices& Devices, const TBuildProfile& Profile)
{
    if (Profile.IsSim()) {
        Devices.NotInSimulationMsg();
        return true;
    }
    // Without a link the reason stays empty, so the command goes on just as with a link that has
    // no objection.
    const TZmLink* L = CurrentLink();
    const QString why = L ? L->ServiceNotApplicable() : QString();
    if (why.isEmpty()) return false;
    ShowMessage(why);
    return true;
}

// The busy window's bar follows the bytes of the file in transfer.
class ProgressInBusyWindow {
public:
    ProgressInBusyWindow()
    {
        // The callback stays registered for the life of this object, and the busy window may not
        // exist at every call, hence the test of RobimM.
        SetXferProgress([](int64_t Done, int64_t Total) {
            if (!RobimM) return;
            QProgressBar* b = RobimM->Animate;
            // An unknown total gives the range 0..0, which Qt draws as a moving bar without a
            // percentage. With a known total the value is held at that total, so 120 bytes of 100
            // still shows a full bar.
            b->setRange(0, Total > 0 ? int(std::min<int64_t>(Total, INT32_MAX)) : 0);
            if (Total > 0) b->setValue(int(std::min<int64_t>(Done, Total)));
            b->setFormat(QString::number(Done) + QStringLiteral(" bytes"));
            b->setTextVisible(true);
        });
    }
    // An empty callback takes the place of the old one, so transfers after this scope no longer
    // touch the bar.
    ~ProgressInBusyWindow() { SetXferProgress({}); }
};

QString FailLine(const QString& N, int32_t R) { return N + QStringLiteral(" :   FAIL (") + QString::number(R) + QLatin1Char(')'); }

QString ReportLine(const QString& N, int32_t R)
{
    // Only 0 is a pass. A code without a case shows as its number: 7 ends the line with FAIL (7).
    switch (R) {
    case 0: return N + Pass;
    case 10: return N + FailDiskFull;
    case rcUploadForbidden: return N + QStringLiteral(" :   Upload forbidden - use ZelTool");
    case rcIdentityError: return N + QStringLiteral(" :   File rejected - ZELTO Identity Error");
    default: return FailLine(N, R);
    }
}

QString TargetOf(const QString& N)
{
    // The comparison is case-sensitive, so N has to arrive in upper case, as miSendToZeltoClick
    // passes it. The two system files go to the root of the disk and other names to the server's
    // folder: ZEL.CFG becomes C:\SRV\ZEL.CFG.
    if (N.contains(QLatin1String("AUTOEXEC.BAT"))) return QStringLiteral("C:\\AUTOEXEC.BAT");
    if (N.contains(QLatin1String("CONFIG.SYS"))) return QStringLiteral("C:\\CONFIG.SYS");
    return QStringLiteral("C:\\SRV\\") + N;
}

void SetWait(const TMainItems& Items)
{
    Items.StatusPanel(0)->setText(QStringLiteral("WAIT"));
    // setText only schedules a paint; repaint draws WAIT at once, before the transfer keeps this
    // thread busy.
    Items.StatusPanel(0)->repaint();
}

void miSendToZeltoClick(TMainItems& Items, TMainDevices& Devices, const TBuildProfile& Profile)
{
    if (NotApplicable(Devices, Profile)) return;
    QStringList files;
    CurrentPrompts().OpenFilesDlg(QStringLiteral("Send Files to ZELTO: Select all source files"), UserDir,
                                  SendFilter, QString(), QString(), files);
    if (files.isEmpty()) {
        ShowMessage(QStringLiteral("No files selected - operation cancelled"));
        return;
    }
    // Asked only after files were chosen, so a cancelled choice does not stop the device.
    if (!stop_all_or_abort()) return;
    // The transfers and their report: a close meanwhile is asked once the report has gone.
    TWorkDepth transferring;
    ShowBusy(QStringLiteral("Sending files to Zelto..."), aviCopyFiles);
    // Questions about the system files all come before the first transfer. One No therefore
    // cancels the whole batch with nothing sent, instead of leaving it half done.
    for (const char* special : {"AUTOEXEC.BAT", "CONFIG.SYS"})
        for (const QString& p : files) {
            const QString up = p.toUpper();
            if (up.contains(QLatin1String(special)) &&
                !AskYesNo(QStringLiteral("Are you sure you wish to send  ") + up)) {
                FreeBusy();
                return;
            }
        }
    ProgressInBusyWindow progress;
    SetWait(Items);
    const bool service = Profile.service;
    QString report;
    bool diskFull = false;
    for (int j = 0; j < files.size(); ++j) {
        const QString& path = files[j];
        BusyInfo(QString::asprintf("Sending (%d of %d) : %s", j + 1, int(files.size()), qPrintable(path)));
        const QString N = QFileInfo(path).fileName().toUpper();
        // Starting from 10 marks a file as disk full unless a branch below replaces the code. Once
        // diskFull is set, later files are not tried: if the second of three returns 10, the third
        // is reported with 10 as well.
        int32_t R = 10;
        // Tested before the disk state, so outside the service edition this file is reported as
        // forbidden even when the disk is full. The other files of the batch still go.
        if (N.contains(QLatin1String("TUN.MEM")) && !service)
            R = rcUploadForbidden;
        else if (!diskFull)
            R = SendFileToZelto(path, TargetOf(N));
        if (R == 10) diskFull = true;
        report += QStringLiteral("\r\n") + ReportLine(N, R);
    }
    FreeBusy();
    Items.ClrSBar1();
    ShowMessage(QStringLiteral("File Transfer Report:\r\n") + report);
}

void miLoadFromZeltoClick(TMainDevices& Devices, const TBuildProfile& Profile)
{
    if (NotApplicable(Devices, Profile)) return;
    QString name = QStringLiteral("Edit only for ANY FILE type");
    int filter = 0;
    if (!CurrentPrompts().SaveFileDlgFilter(QStringLiteral("Load Files from ZELTO"), UserDir, LoadFilter, QString(),
                                            name, filter))
        return;
    if (!stop_all_or_abort()) return;
    static const char* const fixed[] = {"Zel.cfg", "Tun.cfg", "Rs232.cfg", "Can.cfg", "SrvZe.exe"};
    const QFileInfo chosen(name);
    // With one of the five fixed filters only the folder of the chosen path counts. Filter 1 with
    // D:\x\a.txt is saved as D:\x\Tun.cfg; with the any-file filter the typed name is kept and
    // also names the device file.
    const QString Fn = filter >= 0 && filter < 5 ? QString::fromLatin1(fixed[filter]) : chosen.fileName();
    QString target;
    // The received file (and its backup) is written where a save may reach.
    if (const QString why = ResolveForSave(chosen.absolutePath() + QLatin1Char('/') + Fn, target); !why.isEmpty()) {
        ErrorBox(QString(), Fn + QStringLiteral(" transfer FAIL:  ") + why);
        return;
    }
    const QString source = QStringLiteral("c:\\srv\\") + Fn;
    TWorkDepth transferring;
    ShowBusy(QStringLiteral("Receiving file from ZELTO..."));
    BusyInfo(QStringLiteral("Receiving ") + source);
    int32_t R = 0;
    {
        // The inner block ends the progress callback before FreeBusy takes the window down.
        ProgressInBusyWindow progress;
        R = LoadFileFromZelto(source, target);
    }
    FreeBusy();
    QString msg = Fn + QStringLiteral(" transfer ") + (R == 0 ? QStringLiteral("OK") : QStringLiteral("FAIL"));
    if (R != 0) msg += QStringLiteral(":  ") + FileXferErrText(R);
    ShowMessage(msg);
}

// The server restarted in mode M (halted with Code); the program ends.
void miStartRs232Click(TMainDevices& Devices, const TBuildProfile& Profile, TSharedSettings& Settings,
                       QMainWindow& Window, const QString& M, Byte Code, bool Download)
{
    if (NotApplicable(Devices, Profile)) return;
    const QString L = Download ? QStringLiteral("Then you should start the Kopaly.exe utility.")
                               : QStringLiteral("Then you should start a ") + M + QStringLiteral("-compatible application.");
    const QString text = QStringLiteral("ZELTO internal Server program is about to be\r\nterminated and restarted in ") +
                         M + QStringLiteral(" mode.") + "\r\n" + "\r\n" +
                         QStringLiteral("This ZelSoft program will also terminate.") + "\r\n" + L + "\r\n" + "\r\n" +
                         QStringLiteral("Press OK to continue.");
    // The answer is the button's position in the list, so 0 is OK; whatever else comes back leaves
    // server and program running.
    if (CurrentPrompts().MessageDlg(QString(), text, MsgKind::Confirmation, {BtnOK, BtnCancel}, 0) != 0) return;
    // The halt has to come first: it needs the program that the next call ends.
    halt_server(Code);
    TerminateProgram(Settings, Window);
}

} // namespace

int32_t SendServer(TMainItems& Items)
{
    // Stays 3 unless the upload passes and the halt has been sent, so an exception before that
    // point also returns 3.
    int32_t result = 3;
    try {
        QStringList files;
        CurrentPrompts().OpenFilesDlg(QStringLiteral("Send Server to ZELTO"), UserDir,
                                      QStringLiteral("Server program SrvZe.exe|SrvZe.exe|"), QStringLiteral("exe"),
                                      QStringLiteral("SrvZe.exe"), files);
        // Evaluated left to right: the question needs exactly one chosen file, and the device is
        // stopped only after a Yes.
        if (files.size() != 1 || !AskYesNo(QStringLiteral("Are you sure you wish to continue")) ||
            !stop_all_or_abort()) {
            ShowMessage(QStringLiteral("Operation aborted"));
            return 3;
        }
        TWorkDepth transferring;
        SetWait(Items);
        ShowBusy(QStringLiteral("Sending files to ZELTO..."), aviCopyFiles);
        const QString N = QFileInfo(files.front()).fileName().toUpper();
        QString report = N;
        // A file with another name is not sent: R keeps -1, which is not a pass, so the server is
        // not halted.
        int32_t R = -1;
        if (N == QLatin1String("SRVZE.EXE")) {
            BusyInfo(QStringLiteral("Sending SrvZe.exe"));
            ProgressInBusyWindow progress;
            R = SendFileToZelto(files.front(), QStringLiteral("C:\\SRV\\SRVZE.EXE"));
            // Only pass, disk full and the code: the upload has no lines of its own for 138 and 139.
            if (R == 0)
                report = N + Pass + "\r\n" + "\r\n" + QStringLiteral("ZELTO will now be restarted.") + "\r\n" +
                         QStringLiteral("ZelSoft will now terminate.");
            else
                report = R == 10 ? N + FailDiskFull : FailLine(N, R);
        }
        FreeBusy();
        ShowMessage(QStringLiteral("File Transfer Report:\r\n") + report);
        // The halt follows the report, so the user has read about the restart before it happens.
        // Code 80 is the one the restart commands use too.
        if (R == 0) {
            halt_server(80);
            result = 1;
        }
    } catch (...) {
        // Whatever failed (a local file error) ends the upload with what it reached.
        FreeBusy();
    }
    Items.ClrSBar1();
    return result;
}

void RegisterDeviceFilesFamily(TMainItems& Items, TMainDevices& Devices, TSharedSettings& Settings, QMainWindow& Window,
                               const TBuildProfile& Profile, const TZmWin& Device)
{
    // The handlers run long after this function returns. They copy these pointers, so the objects
    // behind them must live as long as the bindings.
    TMainItems* items = &Items;
    TMainDevices* devices = &Devices;
    TSharedSettings* settings = &Settings;
    QMainWindow* window = &Window;
    const TBuildProfile* profile = &Profile;
    Items.Bind("miSendToZelto", [items, devices, profile] { miSendToZeltoClick(*items, *devices, *profile); });
    Items.Bind("miLoadFromZelto", [devices, profile] { miLoadFromZeltoClick(*devices, *profile); });
    Items.Bind("miUpdSrv", [items, devices, settings, window, profile] {
        if (NotApplicable(*devices, *profile)) return;
        // Only 1, a sent file and a restarted server, ends the program; after 3 it carries on.
        if (SendServer(*items) == 1) TerminateProgram(*settings, *window);
    });
    Items.Bind("sbWarning", [items, devices] {
        if (devices->ShowSrvMismatch() == 6) SendServer(*items);
    });
    Items.Bind("miStopSrv", [] {
        if (AskYesNo(QStringLiteral("Are you sure you wish to terminate ZELTO Server program\r\nand start RS232 "
                                    "download Server?\r\n\r\n(You can restart ZELTO Server by switching its power "
                                    "supply OFF and ON)\r\n")))
            halt_server(34);
    });
    // One handler serves both restart items. It leaves this program running, which is why the
    // question advises restarting it.
    const auto restart = [devices, profile] {
        if (NotApplicable(*devices, *profile)) return;
        if (AskYesNo(QStringLiteral("Are you sure you wish to terminate and restart ZELTO Server program?\r\nIf yes, "
                                    "you should also restart this ZelSoft program.\r\n\r\nContinue")))
            halt_server(80);
    };
    Items.Bind("miRstSrv", restart);
    Items.Bind("miRestart", restart);
    // The switch item or its submenu may be absent, and then there is nothing to update. Otherwise
    // the Ethernet entry is decided at each opening, since HwEIP_Win belongs to the device object
    // and can change.
    if (QAction* sw = Items.Item(QStringLiteral("miSwitchSrv")); sw && sw->menu())
        QObject::connect(sw->menu(), &QMenu::aboutToShow, &Window, [items, &Device] {
            items->Item(QStringLiteral("miStartCan"))->setEnabled(true);
            items->Item(QStringLiteral("miStartEIP"))->setEnabled(Device.HwEIP_Win != 0);
        });
    // The server restarted in another mode, with the code its halt takes.
    const auto switchTo = [devices, profile, settings, window](const QString& M, Byte Code, bool Download) {
        // Mode name, code and flag are captured by value because the arguments of switchTo are
        // gone when the item is clicked. The flag only selects the sentence about which
        // application to start next.
        return [devices, profile, settings, window, M, Code, Download] {
            miStartRs232Click(*devices, *profile, *settings, *window, M, Code, Download);
        };
    };
    Items.Bind("miStartRs232", switchTo(QStringLiteral("RS232"), 97, false));
    Items.Bind("miStartCan", switchTo(QStringLiteral("CAN"), 98, false));
    Items.Bind("miStartEIP", switchTo(QStringLiteral("EtherNet/IP"), 91, false));
    Items.Bind("miStartDld", switchTo(QStringLiteral("RS232 Download"), 96, true));
}
