/*
 * Sets up the serial link and proves that it works. StartLinkSerial loads the stored port and
 * speed into the shared Com232 and opens it. zm_connect then runs the echo test of TestLink and,
 * if that fails, lets the user choose in the port dialog.
 */
#include "serial/com_connection.h"
#include "common/numeric_helpers.h"
#include "device/command_frame.h"
#include "device/link_mode.h"
#include "platform/ini_file.h"
#include "serial/com_port_dialog.h"
#include "serial/com_ports.h"
#include "serial/frame_receiver.h"
#include "serial/port_object.h"

const QString LinkTestText = QStringLiteral("Serial link test 19");
static_assert(sizeof("Serial link test 19") - 1 == 19);

namespace {
const QString Section = QStringLiteral("RS232");
constexpr Byte EchoCode = 36;
} // namespace

void ReadRs232Stp(const TIniFile& Ini)
{
    Com232.SetPortIndex(Clamp(0, Ini.ReadInteger(Section, QStringLiteral("PortNum"), 0), 100));
    // The file holds the baud rate itself, while Com232 is set by index, so the rate is looked up
    // here.
    Com232.SetSpeedIndex(
        T232::FindSpeedIndex(Ini.ReadInteger(Section, QStringLiteral("BaudRate"), 115200)));
}

void WriteRs232Stp(TIniFile& Ini)
{
    Ini.WriteInteger(Section, QStringLiteral("PortNum"), Com232.GetPortIndex());
    Ini.WriteInteger(Section, QStringLiteral("BaudRate"), Com232.GetBaudRate());
}

bool StartLinkSerial(const TIniFile& Ini, QStringList& Msgs, int32_t Port)
{
    if (!PortsPresent) {
        Msgs.append(QStringLiteral("No COM ports are available.\r\nPlease check the PC hardware."));
        return false;
    }
    SetLinkMode(2);
    Com232.Init();
    ReadRs232Stp(Ini);
    // A port given by the caller overrides the stored one, and a negative Port keeps it. The
    // availability test comes after, so it covers both.
    if (Port >= 0) Com232.SetPortIndex(Port);
    if (!Com232.IsPortAvailable(Com232.GetPortIndex())) Com232.SelectFirstPort();
    // A failed open shows at the first command.
    Com232.OpenCom(Com232.GetPortIndex(), Com232.GetSpeedIndex(), Com232.GetParity(),
                   Com232.Timeouts);
    return true;
}

// Sends a text and expects it back unchanged. Returns 0 on success or when simulated, 5 if sending
// failed, 7 if no reply frame came and 117 if the text differs.
int32_t TestLink()
{
    if (Com232.Simulated) return 0;
    Com232.Purge();
    Com232.Purge();
    Com232.SendTextFrame(LinkTestText, EchoCode);
    if (Com232.ErrCode != 0) return 5;
    std::array<Byte, 255> buf{};
    int32_t n = 0;
    // The timeout is unsigned, so it is capped at the largest int32_t before the cast; a larger
    // value would turn negative.
    const int32_t tout = int32_t(std::min<Cardinal>(Com232.Timeouts[2], 0x7FFFFFFF));
    if (!WaitFrame(EchoCode, tout, 255, n, buf.data(), int32_t(buf.size()))) return 7;
    return BytesToText(buf.data(), n) == LinkTestText ? 0 : 117;
}

bool zm_connect(QString& Msg)
{
    Msg.clear();
    bool ok = false;
    // An abort in this dialog skips the test and ends in the failure message.
    if (zm_run_stop_dlg(true, 0, -1, true) != DlgAbortErr) {
        Com232.Purge();
        ok = TestLink() == 0;
        if (!ok) {
            // The port is opened again with its current settings before the dialog starts, and
            // only the dialog result 1 counts as connected.
            Com232.OpenCom(Com232.GetPortIndex(), Com232.GetSpeedIndex(), Com232.GetParity(),
                           Com232.Timeouts);
            TDlgComPort dlg;
            dlg.CommunAttemptMsg(7);
            ok = RunComPortDialog(dlg) == 1;
        }
    }
    if (!ok) Msg = QStringLiteral("RS232 connection could not be established.");
    return ok;
}
