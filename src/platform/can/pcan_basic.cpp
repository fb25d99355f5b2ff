/*
 * Maps the PCAN-style calls onto one CAN bus port. Pcan_Initialize turns the timing code into a
 * bit rate and opens the port; reading, writing, waiting and resetting then work on it until
 * Pcan_Uninitialize closes it. Each call checks the channel first and then the state of the port,
 * so a wrong channel is reported even when nothing is open.
 */
#include "platform/can/pcan_basic.h"
#include "platform/can/can_bus_targets.h"
#include <algorithm>

namespace {
// Null while the channel is not initialised; no other state is kept.
std::unique_ptr<CanBusPort> g_port;
}

int PcanTimingBitRate(uint16_t Btr0Btr1)
{
    switch (Btr0Btr1) {
    case 0x532F: return 20000;
    case 0x472F: return 50000;
    case 0x432F: return 100000;
    case 0x031C: return 125000;
    case 0x011C: return 250000;
    case 0x001C: return 500000;
    case 0x0014: return 1000000;
    default: return 0;
    }
}

TPcanStatus Pcan_Initialize(TPcanHandle Channel, uint16_t Btr0Btr1, uint8_t, uint32_t, uint16_t)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    // A running channel keeps its speed; another one takes Pcan_Uninitialize first.
    if (g_port)
        return PcanErrInitialized;
    const int rate = PcanTimingBitRate(Btr0Btr1);
    if (rate == 0)
        return PcanErrIllegalTiming;
    QString err;
    // A failed open leaves g_port null, so Pcan_Initialize can simply be called again.
    g_port = OpenCanBusPort(CanBusTargetFor(0), rate, err);
    if (!g_port) {
        CanNotice(err);
        return PcanErrNoInterface;
    }
    return PcanOk;
}

TPcanStatus Pcan_Uninitialize(TPcanHandle Channel)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    if (!g_port)
        return PcanErrNotInitialized;
    g_port.reset();
    return PcanOk;
}

TPcanStatus Pcan_Reset(TPcanHandle Channel)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    if (!g_port)
        return PcanErrNotInitialized;
    g_port->Clear();
    return PcanOk;
}

TPcanStatus Pcan_Read(TPcanHandle Channel, TPcanMsg& Msg)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    if (!g_port)
        return PcanErrNotInitialized;
    CanBusFrame f;
    // Msg is left untouched when nothing is waiting.
    if (!g_port->Read(f))
        return PcanErrQueueEmpty;
    Msg = TPcanMsg{};
    Msg.ID = f.Id;
    // Data holds eight bytes, so a greater length is cut: 12 becomes 8.
    Msg.Len = std::min<uint8_t>(f.Len, 8);
    std::copy_n(f.Data.begin(), Msg.Len, Msg.Data);
    switch (f.Kind) {
    case CanBusKind::Data: Msg.MsgType = PcanMsgStandard; break;
    case CanBusKind::Remote: Msg.MsgType = PcanMsgRemote; break;
    case CanBusKind::Status: Msg.MsgType = PcanMsgStatus; break;
    case CanBusKind::Other: Msg.MsgType = PcanMsgExtended; break;
    }
    return PcanOk;
}

TPcanStatus Pcan_WaitReceive(TPcanHandle Channel, int32_t Ms)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    if (!g_port)
        return PcanErrNotInitialized;
    // The status is PcanOk after a time-out too; Pcan_Read tells whether a frame came.
    g_port->Await(Ms);
    return PcanOk;
}

TPcanStatus Pcan_Write(TPcanHandle Channel, const TPcanMsg& Msg)
{
    if (Channel != PcanUsbChannel1)
        return PcanErrIllegalChannel;
    if (!g_port)
        return PcanErrNotInitialized;
    // Extended and status messages can be read but not sent; they get the same code as a write the
    // port refuses.
    if (Msg.Len > 8 || (Msg.MsgType != PcanMsgStandard && Msg.MsgType != PcanMsgRemote))
        return PcanErrTransmit;
    CanBusFrame f;
    f.Id = Msg.ID & 0x7FF;
    f.Len = Msg.Len;
    f.Kind = Msg.MsgType == PcanMsgRemote ? CanBusKind::Remote : CanBusKind::Data;
    // A remote frame keeps its length but takes no data bytes along.
    if (f.Kind == CanBusKind::Data)
        std::copy_n(Msg.Data, Msg.Len, f.Data.begin());
    return g_port->Write(f) ? PcanOk : PcanErrTransmit;
}
