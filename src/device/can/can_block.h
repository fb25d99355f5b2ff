#pragma once
// Device addressing, waiting for one answer frame of the selected device, and
// moving a block of bytes with its length and 32-bit byte sum in either direction.
#include "common/constants.h"
#include <QString>
#include <cstdint>

// Function codes of the block protocol.
enum : Byte { cfnXferCtrl = 64, cfnXferAnswer = 65, cfnXferData = 66, cfnXferAck = 67 };
inline constexpr Byte BlockStartMarker = 28;
inline constexpr Word BroadcastCanId = 9;

// Node address all frames go to and are accepted from (1..20).
extern Byte TxAddr;
void SetTxAddr(Byte Addr);
Byte GetTxAddr();

// (Func and 127) + 100 * ((Node and 127) - 1), as an unsigned 16-bit number.
Word CanId(Byte Func, Byte Node);

// True when a data frame with that identifier was read into CanFrame within T ms;
// every other frame is consumed and dropped. Between frames the wait sleeps until
// the adapter hands over more (AwaitCanFrame).
bool WaitCanId(Word Id, Word T);
// As WaitCanId, and (byte 0 and 127) must equal Cmd. T = 0 is True at once.
bool WaitCanIdCmd(Word Id, Byte Cmd, Word T);

bool SendBlockStart(Word L, uint32_t S);
bool SendBlockData(const Byte* D, int32_t L);
// The answer stays in CanFrame (its byte 2 is the receiver's status).
bool SendBlockEnd(Byte C);
bool SendBlock(const Byte* D, Word L, Byte C);
// The text in the ANSI code page; an empty text sends nothing and is False.
bool SendTextBlock(const QString& Text, Byte C);

// Receive side, for a device frame of function 64 or 66 now in CanFrame.
struct TRcvBlockState {
    Word ExpLen = 0;
    uint32_t ExpSum = 0;
    uint32_t RcvCount = 0;   // also the length of a received object
    uint32_t RcvSum = 0;
    bool Overrun = false;    // bytes beyond XferBuf came and were dropped (count stops there)
};
extern TRcvBlockState RcvBlock;
void RcvBlockStart();
void RcvBlockData();
// 0 when the received count and sum equal the announced ones, else 1.
int RcvBlockCheck();
