// Finding the devices on the bus, the bus list and its texts, and stopping them all.
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/wait_window.h"
#include "device/can/can_bus_dialog.h"
#include "device/can/can_link.h"
#include "device/command_frame.h"
#include "device/tuner_state.h"
#include <QColor>

int TZmWinCan::SetSpeedTryStopZelto(int sp, int32_t wait_ms)
{
    // A failed speed change returns 1 without trying the device, so 1 stands for the adapter here.
    if (SetSpeed(sp) != 0) return 1;
    return zel_stop(wait_ms);
}

bool TZmWinCan::StartKomun(const QString& MsgIn, QString& MsgOut)
{
    ShowWait(QString(), QStringLiteral("Establishing communication (") + MsgIn + QStringLiteral(")..."),
             aviFindComputer);
    int state = SetSpeedTryStopZelto(GetSpeedIndex(), 2000);
    // The wait window has to go before the modal dialog below can open.
    FreeWait();
    if (state != 0) {
        // Modal results are turned back into link codes: 1 becomes 0 and 3 becomes 1. Any other
        // value keeps the state of the first attempt.
        switch (RunCanBusDialog(*this, QStringLiteral("COMMUNICATION FAIL"), QColor(Qt::red))) {
        case 1: state = 0; break;
        case 2: state = 2; break;
        case 3: state = 1; break;
        default: break;
        }
    }
    if (state == 0) return true;
    const QString reason = state == 1 ? QStringLiteral("CAN bus PC card error.")
                                      : QStringLiteral("No response from ") + MsgIn + QStringLiteral(".");
    MsgOut = QStringLiteral("CAN bus connection could not be established.\r\n") + reason +
             QStringLiteral("\r\nPlease check hardware or ZeltoList.cfg.");
    return false;
}

int TZmWinCan::OverKomun(int k, int n)
{
    QString text = QStringLiteral("Checking ZELTO #") + QString::number(k);
    if (n > 1) text += QStringLiteral(" of ") + QString::number(n);
    ShowWait(QString(), text + QStringLiteral("..."), aviFindComputer);
    // Later devices are only tried at the speed already found; no dialog opens for them.
    const int r = zel_stop(2000);
    FreeWait();
    return r;
}

bool TZmWinCan::DetectZeltos(const TZmCanAddrArray& List, int Count, bool Bstop, QString& msg)
{
    if (Bstop) stop_all_possible();
    VerudAVEList.clear();
    // Keeps k - 1 inside List; a negative count checks nothing and ends with an empty result.
    Count = std::clamp(Count, 0, int(List.size()));
    for (int k = 1; k <= Count; ++k) {
        const Byte a = List[size_t(k - 1)];
        const QString text = Format("ZELTO #%d, Addr=%d", {k, int(a)});
        SetTxAddr(a);
        bool ok = false;
        if (VerudAVEList.empty()) {
            // The speed is checked, and may change in the dialog, only until the first device answers.
            ok = StartKomun(text, msg);
            if (ok) {
                // The dialog may have changed the speed, so the stop is repeated at the one that
                // works. Setting the address again makes the selection independent of what that
                // stop leaves behind.
                stop_all_possible();
                SetTxAddr(a);
            }
        } else {
            ok = OverKomun(k, Count) == 0;
        }
        if (ok) {
            TZeltoItem it;
            it.Addr = a;
            // Silent devices are left out, so positions can differ from k: if #1 is silent and #2
            // answers, #2 becomes the first entry.
            VerudAVEList.push_back(it);
        } else if (k < Count && !AskYesNo(text + QStringLiteral(", not found: Continue"))) {
            // Declining ends the search but keeps the devices found so far.
            break;
        }
    }
    SetZmIndex(1);
    return !VerudAVEList.empty();
}

bool TZmWinCan::IsVerudAve() const
{
    // A single device at address 1 does not count, but a single one at address 3 does.
    return ZeltoCount() > 1 || (ZeltoCount() == 1 && VerudAVEList.front().Addr > 1);
}

QString TZmWinCan::SelectedZeltoToStr() const
{
    // Indexes start at 1, so an empty list always ends here.
    if (ZmIndex() > ZeltoCount() || ZmIndex() < 1) return QStringLiteral("Error!");
    return Format("ZELTO #%d of %d, Addr=%d", {ZmIndex(), ZeltoCount(), int(DeviceAddr(ZmIndex()))});
}

void TZmWinCan::ZapisRunSendDoIni(int Index, TIniFile& Ini) const { ::ZapisRunSendDoIni(Index, ZeltoCount(), Ini); }

// Without the leading :: the method would call itself without end.
int32_t TZmWinCan::StopAllZeltos() { return ::StopAllZeltos(); }
