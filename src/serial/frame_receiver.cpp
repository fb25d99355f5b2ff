/*
 * Picks frames out of the byte stream of Com232 and waits for particular ones. ReceiveFrame does
 * the reading, while WaitFrame and WaitAck repeat it and drop frames that do not match. A false
 * result can leave part of a frame in the buffer.
 */
#include "serial/frame_receiver.h"
#include "common/tick_timers.h"
#include "platform/clock.h"
#include "serial/port_object.h"

bool ReceiveFrame(int32_t MaxLen, Byte* Buf, int32_t& Count, int32_t Tout_ms, Byte& EndCode,
                  int32_t BufSize)
{
    const int32_t limit = (MaxLen <= 0 || MaxLen > BufSize) ? BufSize : MaxLen;
    Count = 0;
    EndCode = 255;
    Com232.ErrCode = 0;
    uint32_t start = GetTickCount();
    bool inFrame = false;
    for (;;) {
        Byte b = 0;
        bool isCtrl = false;
        Com232.GetEsc(b, isCtrl);
        // A failed read ends the frame at once, and Com232.ErrCode keeps the reason.
        if (Com232.ErrCode != 0) return false;
        if (!isCtrl) {
            if (inFrame) {
                // Limit bytes fit exactly. One more data byte before the end code gives false.
                if (Count >= limit) return false;
                Buf[Count++] = b;
            }
        } else if (b == FrameStartCode) {
            inFrame = true;
            // A start code inside an open frame discards what was collected and restarts the
            // clock.
            Count = 0;
            start = GetTickCount();
        } else if (inFrame) {
            EndCode = b;
            return true;
        }
        if (TimedOut(start, Tout_ms)) return false;
    }
}

bool WaitFrame(Byte Code, int32_t Tout_ms, int32_t MaxLen, int32_t& Count, Byte* Buf,
               int32_t BufSize)
{
    const uint32_t start = GetTickCount();
    for (;;) {
        Byte end = 255;
        // Each call gets the full Tout_ms, so the whole wait can last longer than Tout_ms.
        if (ReceiveFrame(MaxLen, Buf, Count, Tout_ms, end, BufSize) && end == Code) return true;
        if (TimedOut(start, Tout_ms)) {
            Count = 0;
            return false;
        }
    }
}

bool WaitAck(Byte Code, int32_t Tout_ms, Byte& Status)
{
    Status = 255;
    Byte buf[2];
    const uint32_t start = GetTickCount();
    for (;;) {
        int32_t n = 0;
        Byte end = 255;
        // With room for two bytes, longer frames fail here and are passed over.
        if (ReceiveFrame(2, buf, n, Tout_ms, end, 2) && end == AckEndCode && n == 2 &&
            buf[0] == Code) {
            Status = buf[1];
            return true;
        }
        if (TimedOut(start, Tout_ms)) return false;
    }
}

bool AckFailed(Byte Code, int32_t Tout_ms)
{
    Byte status = 255;
    return !WaitAck(Code, Tout_ms, status) || status != 0;
}
