/*
 * Talks to one selected device at a time and moves byte blocks to and from it. An outgoing block
 * has three phases, start, data and end, and a phase begins only after the one before it was
 * answered. TxAddr enters the identifiers used for blocks, so it has to be set before an exchange.
 * CanFrame is both scratch space for sending and the place where answers land, so an answer must
 * be read before the next send or wait overwrites it.
 */
#include "device/can/can_block.h"
#include "common/numeric_helpers.h"
#include "common/tick_timers.h"
#include "device/can/can_frames.h"
#include "device/link_mode.h"
#include "platform/clock.h"
#include <algorithm>

Byte TxAddr = 1;
TRcvBlockState RcvBlock;

void SetTxAddr(Byte Addr)
{
    TxAddr = Addr;
}
Byte GetTxAddr() { return TxAddr; }

Word CanId(Byte Func, Byte Node)
{
    // Nodes lie 100 apart: function 65 is 65 at node 1 and 265 at node 3. Node 0 gives a negative
    // number that wraps, so function 64 becomes 65500.
    return Word((Func & 127) + 100 * ((Node & 127) - 1));
}

bool WaitCanId(Word Id, Word T)
{
    const uint32_t start = GetTickCount();
    for (;;) {
        if (CanFrameCame() && CanFrame.Id == Id)
            return true;
        if (TimedOut(start, T))
            return false;
        AwaitCanFrame(start, T);
    }
}

bool WaitCanIdCmd(Word Id, Byte Cmd, Word T)
{
    // Nothing is awaited here, so CanFrame holds no new answer for the caller to read.
    if (T == 0)
        return true;
    const uint32_t start = GetTickCount();
    for (;;) {
        // Bit 7 of byte 0 is the device's error flag; callers read it afterwards.
        if (CanFrameCame() && CanFrame.Id == Id && (CanFrame.Data[0] & 127) == Cmd)
            return true;
        if (TimedOut(start, T))
            return false;
        AwaitCanFrame(start, T);
    }
}

bool SendBlockStart(Word L, uint32_t S)
{
    CanFrame.Data[0] = BlockStartMarker;
    PutLE(CanFrame.Data + 1, L, 2);
    PutLE(CanFrame.Data + 3, S, 4);
    Byte out[7];
    std::copy_n(CanFrame.Data, 7, out);
    // Frames left from earlier exchanges are dropped before sending; a late answer could otherwise
    // pass for the one to this start frame.
    ClearCanFifo();
    WriteCanFrame(CanId(cfnXferCtrl, TxAddr), 7, out);
    if (!WaitCanIdCmd(CanId(cfnXferAnswer, TxAddr), BlockStartMarker, 2000))
        return false;
    return GetLE(CanFrame.Data + 1, 2) == L && GetLE(CanFrame.Data + 3, 4) == S;
}

bool SendBlockData(const Byte* D, int32_t L)
{
    // 20 bytes go out as 8, 8 and 4, each frame waiting up to 100 ms for its acknowledgement; a
    // zero length sends nothing and succeeds.
    for (int32_t pos = 0; pos < L; pos += 8) {
        const int n = int(std::min<int32_t>(8, L - pos));
        std::copy_n(D + pos, n, CanFrame.Data);
        Byte out[8];
        std::copy_n(CanFrame.Data, n, out);
        WriteCanFrame(CanId(cfnXferData, TxAddr), n, out);
        if (!WaitCanId(CanId(cfnXferAck, TxAddr), 100))
            return false;
    }
    return true;
}

bool SendBlockEnd(Byte C)
{
    CanFrame.Data[0] = C;
    const Byte out[1] = {C};
    ClearCanFifo();
    WriteCanFrame(CanId(cfnXferCtrl, TxAddr), 1, out);
    return WaitCanIdCmd(CanId(cfnXferAnswer, TxAddr), C, 2000) && CanFrame.Data[1] == 0;
}

bool SendBlock(const Byte* D, Word L, Byte C)
{
    const uint32_t s = uint32_t(ByteSum(D, L));
    return SendBlockStart(L, s) && SendBlockData(D, L) && SendBlockEnd(C);
}

bool SendTextBlock(const QString& Text, Byte C)
{
    if (Text.isEmpty())
        return false;
    // The system's ANSI code page is Latin-1 here, like every record text.
    const QByteArray b = Text.toLatin1().left(65535);
    // The cut to 65535 bytes keeps the size within a Word.
    return SendBlock(reinterpret_cast<const Byte*>(b.constData()), Word(b.size()), C);
}

void RcvBlockStart()
{
    RcvBlock.ExpLen = Word(GetLE(CanFrame.Data + 1, 2));
    RcvBlock.ExpSum = GetLE(CanFrame.Data + 3, 4);
    RcvBlock.RcvCount = 0;
    RcvBlock.RcvSum = 0;
    RcvBlock.Overrun = false;
    Byte echo[7];
    std::copy_n(CanFrame.Data, 7, echo);
    WriteCanFrame(CanId(cfnXferAnswer, TxAddr), 7, echo);
}

void RcvBlockData()
{
    const int n = std::min<int>(CanFrame.Len, 8);
    for (int k = 0; k < n; ++k) {
        // Storing stops at the buffer's end, and so does the count, since callers
        // take it as the length of what is in the buffer; the check then fails.
        if (RcvBlock.RcvCount >= uint32_t(XferBufSize)) {
            RcvBlock.Overrun = true;
            break;
        }
        const Byte b = CanFrame.Data[k];
        XferBuf[RcvBlock.RcvCount++] = b;
        RcvBlock.RcvSum += b;
    }
    // Acknowledged even after an overrun, so the sender can go on to the end, where RcvBlockCheck
    // returns 1.
    WriteCanFrame(CanId(cfnXferAck, TxAddr), 0, nullptr);
}

int RcvBlockCheck()
{
    return !RcvBlock.Overrun && RcvBlock.RcvCount == RcvBlock.ExpLen && RcvBlock.RcvSum == RcvBlock.ExpSum ? 0 : 1;
}
