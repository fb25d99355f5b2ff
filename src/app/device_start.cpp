// The main window's start of the link and the initialisation of the selected
// device: the device reads in their fixed order, the firmware check and its
// messages, the identity state and the failed start-up.
#include "app/form_mngr.h"
#include "app/link_starter.h"
#include "app/main_form.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/command_layer.h"
#include "device/command_reports.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/device_setup_section.h"
#include "device/run_events.h"
#include "device/tuner_state.h"
#include "platform/deferred_work.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {
// The firmware versions this program supports.
constexpr int SrvVerMinSupported = 58;
constexpr int SrvVerMaxSupported = 60;
// Only quoted in the upload message. Whether a version is a mismatch at all is decided by ZmWin,
// not by these constants.
constexpr int SrvVerBest = 60;
// Button results of the mismatch message.
constexpr int mrOk = 1, mrYes = 6, mrNo = 7;
}

// Both ways to fail, no link or no initialised device, end in StartUpFailed, which closes the
// window.
void TForm1::ConnectAtStart()
{
    if (!starter_ || !StartLink()) {
        StartUpFailed();
        return;
    }
    // The tables are used from index 1 to 20. ReadZeltoData later fills the two buffers for the
    // selected position only, so the others keep this 0.
    for (int i = 1; i <= 20; ++i) RunState[i] = SendState[i] = RunStateBuf[i] = SendStateBuf[i] = 0;
    if (!starter_->DetectAndInitZeltos(*this)) StartUpFailed();
}

bool TForm1::StartLink() { return starter_->StartLink(*this); }

// Shows the messages gathered in SpravyZm, such as the one InitZelto adds when it gives up, one
// per line, and then closes the window.
void TForm1::StartUpFailed()
{
    QString text;
    for (const QString& l : SpravyZm) text += l + QStringLiteral("\r\n");
    text += profile_.ProgramName() + QStringLiteral(" will now terminate.");
    CurrentPrompts().MessageDlg(QString(), text, MsgKind::Information, {BtnOK}, 0);
    // Must precede close(), so that a failed start-up ends without saving the setup.
    WriteIni = false;
    settings_.MustTerminate = false;
    close();
}

// Repeats the complete device read until it succeeds or the user stops retrying. Returns 0 when
// the device is ready and 1 when it is given up; callers compare with 1.
int32_t TForm1::InitZelto(TIniFile& Ini)
{
    SetMainCaption();
    QString msg;
    for (;;) {
        const int32_t r = ReadZeltoData(msg);
        if (r == 0) break;
        // A firmware read that the user aborted ends the program without asking again.
        const int b = r < 0 ? 0
                            : CurrentPrompts().MessageDlg(
                                  QString(),
                                  QStringLiteral("Fatal ") + Format("Initialization Fail of %s:\r\n\r\n%s",
                                                                    {SelectedZeltoToStr(), msg}),
                                  MsgKind::Error, {BtnOK, BtnRetry}, 0);
        // Buttons count from 0, so 1 is Retry. A result of 2, 4 or 7 from ReadZeltoData brings up
        // the question; -1 skips it with b = 0 and leaves at once.
        if (b != 1) {
            SpravyZm << QStringLiteral("Fatal error in ZELTO initialization process.");
            return 1;
        }
    }
    ShowIdentityState();
    QString info;
    // The stored setup is read before send_full_setup sends the setup to the device. None of this
    // runs unless the read loop ended with 0.
    ReadZeltoStp(Ini, info);
    send_full_setup();
    Byte freqOnly = 0;
    set_freq_only(freqOnly, true);
    UpdateDeviceMenus();
    starter_->DeviceInitialised(*this);
    return 0;
}

// Returns 0 on success, 2 for a missing link or failed DAQ query, -1 for an aborted version check,
// 4 for a memory read error and 7 for a tuner read error. In the service profile the last two only
// set Msg and the read goes on, so a filled Msg does not by itself mean failure.
int32_t TForm1::ReadZeltoData(QString& Msg)
{
    Msg.clear();
    TZmLink* link = CurrentLink();
    if (!link || !ZmWin) {
        Msg = QStringLiteral("Send Chunk Size or Get DAQ Info commands fail.");
        return 2;
    }
    // The chunk size goes first, and the first failure keeps the remaining queries from being
    // sent.
    if (set_chunk_size(SmallInt(link->LinkBlockSize())) != 0 || read_daq_info() != 0 || read_daq_ranges() != 0) {
        Msg = QStringLiteral("Send Chunk Size or Get DAQ Info commands fail.");
        return 2;
    }
    if (starter_->ChecksFirmware()) {
        // CheckSrvVersion sets this flag but does not clear it. Its return value is no help here,
        // being nonzero after both Abort and Continue Anyway; the flag alone tells them apart.
        versionAbort_ = false;
        CheckSrvVersion();
        if (versionAbort_) {
            Msg = QStringLiteral("Reading of ZELTO internal firmware version failed.");
            return -1;
        }
    }
    // The first error code is kept and the later reads are skipped, so Msg reports the read that
    // failed.
    int32_t c = read_fix_par(true);
    if (c == 0) c = get_var_par(ZmWin->VarPar);
    if (c == 0) c = get_rectif(ZmWin->Rectif);
    if (c == 0) c = get_pulsed(ZmWin->Pulsed);
    if (c != 0) {
        Msg = Format("ZELTO Memory Read fail (%d)", {c});
        // The service tool must reach a device whose memory is damaged.
        if (!profile_.service) return 4;
    } else {
        query_pmax(true);
        query_max_mag(true);
        query_hweip(true);
    }
    const int32_t pos = SelectedPos();
    // Bit 0 of AutoRun is the run state, bit 1 the send state: 2 gives run 0 and send 1, 3 gives
    // both. They stay in the buffers until RestoreBufferedRunSend copies them.
    RunStateBuf[pos] = ZmWin->VarPar.AutoRun & 1;
    SendStateBuf[pos] = (ZmWin->VarPar.AutoRun >> 1) & 1;
    // Older firmware is not asked for what it is too old for: version 40 gets the DAQ setup and
    // hysteresis reads but not the motor refresh query, which starts at 55.
    if (ZmWin->SrvVerNum >= 36) read_daq_setup(true);
    // UpdateDeviceMenus uses this flag for the tuner menu and button, so it has to run after this
    // read.
    TunerPresent = read_tuner_par(true) == 0;
    if (!TunerPresent) {
        Msg = QStringLiteral("Tuner Memory Read fail.");
        if (!profile_.service) return 7;
    }
    query_at_params(true);
    if (ZmWin->SrvVerNum >= 36) read_hyst(true);
    if (ZmWin->SrvVerNum >= 55) set_mot_refresh(MotRefreshQuery, true);
    return 0;
}

// Returns 0 once the version has been read, otherwise the last error code after the user chose to
// abort or continue.
int32_t TForm1::CheckSrvVersion()
{
    int32_t r = 0;
    while ((r = read_srv_ver()) != 0) {
        const int b = CurrentPrompts().MessageDlg(
            QString(),
            QStringLiteral("Reading of ZELTO internal firmware version failed.\r\nThis app may behave erratically.\r\n\r\n"
                           "  -  Press Abort to terminate this app.\r\n  -  Press Retry to retry the reading.\r\n"
                           "  -  Press Continue Anyway to continue (ignore\r\n        possible error messages)."),
            MsgKind::Error, {BtnAbort, BtnRetry, QStringLiteral("&Continue Anyway")}, 0);
        // Button 1 is Retry and 2 is Continue Anyway; every other result, not just 0, is taken as
        // Abort.
        if (b == 1) continue;
        if (b == 2) break;
        versionAbort_ = true;
        // During the start-up nothing is closed here: ReadZeltoData turns the flag into -1 and
        // InitZelto turns that into 1 for its caller.
        if (!inStartUp_) {
            // Outside the start-up, Abort ends the program at once, without saving.
            WriteIni = false;
            settings_.MustTerminate = false;
            // Deferred so that the callers still at work on this window can return before it
            // closes.
            Defer(this, [this] { close(); });
        }
        break;
    }
    if (ZmWin) {
        // Also done after a failed read that was continued, so the warning button follows whatever
        // version ZmWin then holds.
        ZmWin->DetermineSrvMismatchAndItsType();
        Item("sbWarning")->setVisible(ZmWin->SrvMismatch());
    }
    return r;
}

// Returns 0 when the version could not be read or there is no device, 1 when the versions match or
// the "older ZelSoft" message was confirmed, 6 for Yes and 7 for No to the upload. The caller has
// to start the upload on 6.
int32_t TForm1::ShowSrvMismatch()
{
    if (CheckSrvVersion() != 0 || !ZmWin) return 0;
    if (!ZmWin->SrvMismatch()) return 1;
    const QString V = QStringLiteral("V ") + QString::number(ZmWin->SrvVerNum);
    QString info = ZmWin->SrvInfo;
    const int crlf = info.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0) info.remove(crlf, 2);
    const QString range = Format("%d - %d.", {SrvVerMinSupported, SrvVerMaxSupported});
    const QString head = QStringLiteral("Mismatch detected between ZelSoft and ZELTO unit\r\nfirmware (Server). ");
    // With a maximum of 60, version 61 only gets advice to update the program; a mismatched 57
    // goes on to the upload question.
    if (ZmWin->SrvVerNum > SrvVerMaxSupported) {
        const QStringList lines = {
            head + QStringLiteral("This ZelSoft is older than optimal\r\nfor controlling the connected ZELTO unit.\r\n"
                                  "Some commands may not work.\r\n  -  ZELTO unit Server version: ") + V,
            QStringLiteral("      (") + info + QLatin1Char(')'),
            QStringLiteral("  -  This ZelSoft is compatible with Servers V ") + range,
            QStringLiteral("A newer ZelSoft installation is recommended for the control"),
            QStringLiteral("of this ZELTO unit."), QString(),
            QStringLiteral("  -  Press OK to continue and install later"),
            QStringLiteral("     (ignore possible error messages)."), QStringLiteral("  -  Press Help for instructions.")};
        CurrentPrompts().MessageDlg(QString(), lines.join(QStringLiteral("\r\n")), MsgKind::Warning, {BtnOK}, 0,
                                    QStringLiteral("ZelSoft Software Installation"));
        return mrOk;
    }
    const QStringList lines = {
        head + QStringLiteral("Some commands may not work.\r\n  -  ZELTO unit Server version: ") + V,
        QStringLiteral("      (") + info + QLatin1Char(')'),
        QStringLiteral("  -  This ZelSoft is compatible with Servers V ") + range,
        QStringLiteral("  -  Best Server version:  V ") + QString::number(SrvVerBest), QString(),
        QStringLiteral("Upload a new Server now?"), QStringLiteral("  -  Press Yes to upload new Server now."),
        QStringLiteral("  -  Press No to continue and upload later"),
        QStringLiteral("      (ignore possible error messages)."), QStringLiteral("  -  Press Help for instructions.")};
    // The default is button 1, No, so an unattended run or a hasty Enter does not ask for an
    // upload.
    const int b = CurrentPrompts().MessageDlg(QString(), lines.join(QStringLiteral("\r\n")), MsgKind::Warning,
                                              {BtnYes, BtnNo}, 1, QStringLiteral("Transferring Files"));
    return b == 0 ? mrYes : mrNo;
}

void TForm1::ShowIdentityState()
{
    if (ZmWin && ZmWin->IdFail) {
        setWindowTitle(Format("%s.   MEM Error!", {MainCaption()}));
        ErrorBox(QString(), QStringLiteral("Identity Error of ") + SelectedZeltoToStr() + QStringLiteral(":\r\n\r\n")
                                + QStringLiteral("ZEL.MEM or TUN.MEM from another unit have been detected in ZELTO.\r\n\r\n")
                                + QStringLiteral("You are advised to select affected ZELTOs one by one\r\n")
                                + QStringLiteral("and use file transfer utilities in Tools menu\r\n")
                                + QStringLiteral("to upload correct MEM files."));
        Item("miAutoT")->setEnabled(false);
        ToolBar(QStringLiteral("tbSignl"))->setEnabled(false);
        Item("miFormColor")->setEnabled(false);
    }
    // The enabled state of miFormColor serves as the identity flag here, so the colour must be
    // chosen after the block above.
    SetWindowColor(Item("miFormColor")->isEnabled() ? BkgColor : IdFailColor);
}

void TForm1::UpdateDeviceMenus()
{
    PoZmeneWform(*this, *this);
    if (ZmWin && ZmWin->PlaneExt) {
        const QString hint = QStringLiteral("Measurement plane extension (") + ZmWin->PlaneExt->Msg() + QStringLiteral(")|");
        Item("sbPlaneExt")->setProperty("Hint", hint);
        // The tool tip is the part of the hint before the "|"; the property keeps the whole
        // string.
        Item("sbPlaneExt")->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
    }
    Menu(QStringLiteral("mTuner"))->menuAction()->setEnabled(TunerPresent);
    Item("sbTun")->setVisible(TunerPresent);
    if (!profile_.service) Item("miReprogMot")->setVisible(false);
}

// N = 0 restores all 20 positions, any other N just one, forced into range: 25 reads position 20
// and -3 position 1. A missing entry counts as 0 and a stored 5 becomes 1.
int32_t TForm1::RestoreRunSendStates(TIniFile& Ini, int32_t N)
{
    const int lo = N == 0 ? 1 : Clamp(1, N, 20), hi = N == 0 ? 20 : lo;
    for (int n = lo; n <= hi; ++n) {
        RunState[n] = Byte(Clamp(0, Ini.ReadInteger("ZeltoForm", "RunStatus" + QString::number(n), 0), 1));
        SendState[n] = Byte(Clamp(0, Ini.ReadInteger("ZeltoForm", "SendStatus" + QString::number(n), 0), 1));
    }
    int32_t r = send_hush_all_dlg(true, 2, -1, false);
    // The run command is issued only if the send command returned 0; its false becomes error 1.
    if (r == 0 && !run_stop_all_dlg(true, 2, -1, false)) r = 1;
    return r;
}

// Like RestoreRunSendStates, but takes the states that ReadZeltoData found in the devices' AutoRun
// bits instead of those in a setup file.
int32_t TForm1::RestoreBufferedRunSend()
{
    RunState = RunStateBuf;
    SendState = SendStateBuf;
    int32_t r = send_hush_all_dlg(true, 2, -1, false);
    if (r == 0 && !run_stop_all_dlg(true, 2, -1, false)) r = 1;
    return r;
}

int32_t TForm1::ReloadAllZeltos(TIniFile& Stp)
{
    TZmLink* link = CurrentLink();
    if (!link) return 1;
    const int32_t sel = CurrentZmIndex();
    StopAllZeltos();
    const int32_t n = link->ZeltoCount();
    for (int32_t k = 1; k <= n; ++k) {
        // The selected device comes last, so that it is the one selected afterwards.
        const int32_t i = k < sel ? k : (k < n ? k + 1 : sel);
        // With n = 4 and sel = 2 the order is 1, 3, 4, 2.
        link->SetZmIndex(i);
        if (InitZelto(Stp) == 1) return 1;
        // A setup loaded from another file is copied into the automatic one for each device, since
        // SwitchToZelto initialises from there. When Stp is already that file, there is nothing to
        // copy.
        if (&Stp != AutoIniFile.get() && ZmWin) WriteStp(i, *AutoIniFile, QStringLiteral("AutoSetup"));
    }
    // Waits until the last device is initialised, because it issues its send and run commands for
    // all devices together.
    RestoreRunSendStates(Stp, 0);
    emit RunEvents().DeviceListChanged();
    return 0;
}

// Returns 0 without doing anything when there is no link or the device is already selected,
// otherwise the result of InitZelto.
int32_t TForm1::SwitchToZelto(int32_t Index)
{
    TZmLink* link = CurrentLink();
    if (!link || Index == CurrentZmIndex()) return 0;
    if (Sweeping) KonciSweep();
    emit RunEvents().DeviceSwitching();
    // Has to come before SetZmIndex, while CurrentZmIndex and ZmWin still belong to the device
    // being left. InitZelto and RestoreRunSendStates below read from this same file.
    if (ZmWin) WriteStp(CurrentZmIndex(), *AutoIniFile, QStringLiteral("AutoSetup"));
    ZapisRunSendDoIni(0, link->ZeltoCount(), *AutoIniFile);
    link->SetZmIndex(Index);
    StopAllZeltos();
    const int32_t r = InitZelto(*AutoIniFile);
    ShowCmdResult(QStringLiteral("Select Zelto"), r);
    if (r != 1) {
        RestoreRunSendStates(*AutoIniFile, 0);
        emit RunEvents().DeviceListChanged();
    }
    return r;
}
