/*
 * Carries out one reset or state-saving request on the device and reports how it ended.
 * DeviceReset stops the device, takes the confirmation text for the kind from ResetText, and sends
 * the request through zm_reset once the user agrees. Three results then count in turn: the return
 * code for the command itself, the status for whether the reset was executed, and a mask of files
 * that MaskedFiles turns into names. Only status 0 ends the program.
 */
#include "app/tools/device_service/device_service_family.h"
#include "app/tools/device_service/service_common.h"
#include "common/constants.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "common/wait_window.h"
#include "device/command_reports.h"
#include "device/tuner_operations.h"

namespace {

// The confirmation text of kind K; empty for an unknown kind.
QString ResetText(int32_t K)
{
    switch (K) {
    case rkFactory:
        return QStringLiteral("ZELTO is about to be restored to the state as it left factory.\r\n"
                              "After completion, this program has to terminate.");
    case rkUser:
        return QStringLiteral("ZELTO is about to be restored to the User-predefined state.\r\n"
                              "After completion, this program has to terminate.");
    case rkMakeUser: return QStringLiteral("Current ZELTO state is about to be stored as User-defined state.");
    case rkCreateCfg:
        return QStringLiteral("Current ZELTO state is about to be stored in Zel.cfg and Tun.cfg files:\r\n"
                              "This state will then become the new power-up state.");
    case rkCreateFactory: return QStringLiteral("Current ZELTO state is about to be stored as Factory Default.");
    default: return {};
    }
}

// The device files a mask names, one indented line each.
QString MaskedFiles(Cardinal V)
{
    QString s;
    // Bit i stands for entry i of DevFileName, and the loop stops when no higher bit is left. V =
    // 5 lists entries 0 and 2; an entry with a blank name is skipped.
    for (int i = 0; i < 31 && (V >> i) != 0; ++i) {
        const QString n = DevFileName[size_t(i)].trimmed();
        if ((V >> i & 1u) && !n.isEmpty()) s += QStringLiteral("  ") + n + QStringLiteral("\r\n");
    }
    return s;
}

} // namespace

void DeviceReset(TRunControl& Run, TSharedSettings& Settings, QMainWindow& Window, int32_t K)
{
    if (!StopDeviceFirst(Run)) {
        ErrorBox(QString(), NotStoppedText());
        return;
    }
    const QString T = ResetText(K);
    // The empty text doubles as the test for an unknown kind, so a new kind needs its case in
    // ResetText before it can be sent.
    if (T.isEmpty()) {
        ErrorBox(QString(), QString::asprintf("Unknown Reset type requested (%d): operation aborted", K));
        return;
    }
    if (CurrentPrompts().MessageDlg(QString(), T + QStringLiteral("\r\nPress OK to continue or Cancel to abort the operation."),
                                    MsgKind::Confirmation, {BtnOK, BtnCancel}, 0) != 0)
        return;
    // Only this kind asks for autorun; the others send 0. The value is a bit mask from 0 to 3,
    // where 3 means both Run and Send.
    const int32_t autorun = K == rkCreateCfg ? InputIntClamp(QStringLiteral("Desired Autorun: Bit0=Run Bit1=Send"), 1, 0, 3) : 0;
    ShowWait(QString(), QStringLiteral("Resetting ZELTO..."));
    // Starting values that read as failure: a status left at 255 is reported as not executed.
    Byte status = 255;
    Cardinal V = 0x7FFFFFFFu;
    const int32_t R = zm_reset(Byte(K), Byte(autorun), status, V);
    FreeWait();
    if (R != 0) {
        ShowCmdResult(QStringLiteral("Reset"), R);
        return;
    }
    // Both 0 and 1 mean executed; 1 lets the program go on.
    if (status > 1) {
        ErrorBox(QString(), QStringLiteral("Command result = ") + QString::number(status) + QStringLiteral(":\r\n") +
                                QStringLiteral("Incorrect input parameters - reset not executed"));
        return;
    }
    const QString E = status == 0 ? QStringLiteral("\r\nNow this program will terminate.\r\n"
                                                   "Please, cycle DC power supply of ZELTO device, too.")
                                  : QString();
    // A nonzero mask is not treated as a failure: the files are listed and a status of 0 still
    // ends the program.
    if (V == 0)
        ShowMessage(QStringLiteral("Reset executed successfully.") + E);
    else
        ShowMessage(QStringLiteral("Operation result = ") + QString::number(int32_t(V)) + QStringLiteral(" = ") +
                    LongToBin(V) + QStringLiteral(":\r\n") +
                    QStringLiteral("Some files were not present or could not be copied.\r\n"
                                   "This may not necessarily mean error.\r\n") +
                    MaskedFiles(V) + E);
    if (status == 0) TerminateProgram(Settings, Window);
}
