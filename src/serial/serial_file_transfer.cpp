// The serial bodies of the file transfer: paths and blocks travel escaped and
// are acknowledged by [code, status] frames; a received block is answered by
// one raw byte.
#include "common/tick_timers.h"
#include "device/file_transfer.h"
#include "device/link_mode.h"
#include "platform/clock.h"
#include "serial/frame_receiver.h"
#include "serial/serial_link.h"

namespace {

constexpr int32_t AckTimeoutMs = 2000;
// Without an accepted block for this long the receive ends with 30.
constexpr int32_t ReceiveStallMs = 60000;

bool SendEscapedBlock(const Byte* D, int32_t N, Byte Code, Byte& Status)
{
    Com232.SendBlock(D, N);
    Com232.PutCtrl(Code);
    return WaitAck(Code, AckTimeoutMs, Status);
}

} // namespace

void TZmLinkSerial::ClearXferErr() { Com232.ErrCode = 0; }

QString TZmLinkSerial::XferErrText(int32_t Code) const { return Com232.ErrText(Code); }

int32_t TZmLinkSerial::SendFileCmd(Byte Code, const QString& Path)
{
    Byte st = 255;
    Com232.PutCtrl(xcPathAnnounce);
    if (!WaitAck(xcPathAnnounce, AckTimeoutMs, st)) return xrNotResponding;
    if (st != 0) return st;
    Com232.SendText(Path);
    Com232.PutCtrl(Code);
    return WaitAck(Code, AckTimeoutMs, st) ? int32_t(st) : xrNotResponding;
}

int32_t TZmLinkSerial::SendFileToZelto(const QString& LocalPath, const QString& DevicePath)
{
    TFileSendOps ops;
    ops.SendBlock = SendEscapedBlock;
    ops.SendClosing = [](const TFileInfo& Info, Byte& Status) {
        const auto b = Info.ToBytes();
        Com232.PutCtrl(xcBlockStart);
        return SendEscapedBlock(b.data(), int32_t(b.size()), xcInfoEnd, Status);
    };
    ops.StopAfterRepeats = true;
    return SendFileWith(*this, LocalPath, DevicePath, ops);
}

int32_t TZmLinkSerial::ReceiveFile(QFile& F, TFileInfo& Info)
{
    ResetFileXfer();
    bool collecting = true, done = false, overrun = false;
    int32_t count = 0;
    RewriteBlockFile(F);
    Com232.ErrCode = 0;
    uint32_t start = GetTickCount();
    Com232.PutCtrl(xcStartSending);
    int32_t result = xrIncomplete;
    while (!done) {
        // Tested on every pass, so a device that keeps sending bytes that make no
        // good block cannot hold the receive; each accepted block restarts it, so
        // a long file goes on while blocks come.
        if (TimedOut(start, ReceiveStallMs)) {
            CloseFileQuiet(F);
            result = xrStalled;
            break;
        }
        Byte b = 0;
        bool ctrl = false;
        Com232.GetEsc(b, ctrl);
        // A silent line's read has let the windows paint already (a line wait).
        if (Com232.ErrCode != 0) continue;
        if (ctrl) {
            switch (b) {
            case xcDataEnd: {
                // A block longer than the buffer was not stored whole: it is a bad block.
                const Byte r = WriteRcvdBlock(F, XferBuf.data(), overrun ? XferBufSize + 1 : count, collecting, done);
                count = 0;
                overrun = false;
                Com232.PutByte(r);
                if (r == xsAccepted) start = GetTickCount();
                XferPump(FileXfer.BytesWritten, -1);
                break;
            }
            case xcInfoEnd:
                result = CheckFileInfo(XferBuf.data(), count, FileXfer.BytesWritten, Info);
                CloseFileQuiet(F);
                collecting = false;
                done = true;
                break;
            case xcBlockStart:
                count = 0;
                overrun = false;
                collecting = true;
                break;
            default: break;
            }
        } else if (collecting) {
            if (count < XferBufSize)
                XferBuf[size_t(count++)] = b;
            else
                overrun = true;
        }
    }
    return result;
}
