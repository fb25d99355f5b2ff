// The CAN bodies of the file transfer: each path, data block and closing record
// is one block transfer; the device sends a file block by block after [27].
#include "common/tick_timers.h"
#include "device/can/can_link.h"
#include "device/file_transfer.h"
#include "device/link_mode.h"
#include "platform/clock.h"

namespace {

constexpr int32_t ReceiveIdleMs = 5000;

// Sends a block after emptying the queue; Status := byte 2 of the end answer.
bool SendXferBlock(const Byte* D, int32_t N, Byte Code, Byte& Status)
{
    ClearCanFifo();
    if (!SendBlock(D, Word(N), Code)) return false;
    Status = CanFrame.Data[2];
    return true;
}

// A checked block of the receive by its end code; the verdict to answer with.
Byte HandleRcvdBlock(Byte EndCode, QFile& F, bool& Done, TFileInfo& Info, uint32_t& Start)
{
    bool keep = true;
    switch (EndCode) {
    case xcDataEnd: {
        const Byte s = WriteRcvdBlock(F, XferBuf.data(), int32_t(RcvBlock.RcvCount), keep, Done);
        Start = GetTickCount();
        XferPump(FileXfer.BytesWritten, -1);
        return s;
    }
    case xcInfoEnd: {
        const int32_t s = CheckFileInfo(XferBuf.data(), int32_t(RcvBlock.RcvCount), FileXfer.BytesWritten, Info);
        CloseFileQuiet(F);
        Done = true;
        return Byte(s);
    }
    default: return xsAccepted;
    }
}

} // namespace

int32_t TZmWinCan::SendFileCmd(Byte Code, const QString& Path)
{
    ClearCanFifo();
    if (!SendTextBlock(Path, Code)) return xrNotResponding;
    return CanFrame.Data[2];
}

int32_t TZmWinCan::SendFileToZelto(const QString& LocalPath, const QString& DevicePath)
{
    TFileSendOps ops;
    ops.SendBlock = SendXferBlock;
    ops.SendClosing = [](const TFileInfo& Info, Byte& Status) {
        const auto b = Info.ToBytes();
        return SendXferBlock(b.data(), int32_t(b.size()), xcInfoEnd, Status);
    };
    return SendFileWith(*this, LocalPath, DevicePath, ops);
}

int32_t TZmWinCan::ReceiveFile(QFile& F, TFileInfo& Info)
{
    RewriteBlockFile(F);
    ResetFileXfer();
    RcvBlock = {};
    ClearCanFifo();
    const Byte go[1] = {xcStartSending};
    WriteCanFrame(CanId(cfnXferCtrl, TxAddr), 1, go);
    uint32_t start = GetTickCount();
    int32_t result = 0;
    bool done = false;
    while (!done) {
        // Tested on every pass, so frames that are no part of the file (other
        // nodes, other functions, a device repeating junk) cannot hold it.
        if (TimedOut(start, ReceiveIdleMs)) {
            result = xrNotResponding;
            break;
        }
        if (!CanFrameCame()) {
            AwaitCanFrame(start, ReceiveIdleMs);
            continue;
        }
        if (CanFrame.Id == CanId(cfnXferData, TxAddr)) {
            RcvBlockData();
            continue;
        }
        if (CanFrame.Id != CanId(cfnXferCtrl, TxAddr) || CanFrame.Len < 1) continue;
        const Byte e = CanFrame.Data[0];
        if (e == BlockStartMarker) {
            if (CanFrame.Len < 7) continue;
            FileXfer.Repeats = 0;
            RcvBlockStart();
            continue;
        }
        const int r = RcvBlockCheck();
        const Byte s = r == 0 ? HandleRcvdBlock(e, F, done, Info, start) : Byte(r);
        const Byte answer[3] = {e, Byte(r), s};
        WriteCanFrame(CanId(cfnXferAnswer, TxAddr), 3, answer);
        if (s != 0) {
            done = true;
            result = xrIncomplete;
        }
    }
    if (result != 0) CloseFileQuiet(F);
    return result;
}
