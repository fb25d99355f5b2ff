#pragma once
// Link mode, file-transfer block size, the shared transfer buffer and block checks.
#include "common/constants.h"
#include <QString>
#include <array>

extern Byte LinkMode;        // 3 CAN, 2 serial
extern Word LinkBlockSize;   // 1022 on CAN, else 1018
inline constexpr int XferBufSize = 16385;
extern std::array<Byte, XferBufSize> XferBuf;  // receive buffer of object and block transfers

void SetLinkMode(Byte Mode);
// One character per byte; empty when Len <= 0.
QString BytesToText(const Byte* Data, int32_t Len);
// Sum of Len unsigned bytes; 0 when Len <= 0.
int32_t ByteSum(const Byte* Data, int32_t Len);
// Block = [payload][length: 16 bits LE][sum of payload and length: 32 bits LE].
// Len is the received length on entry and the payload length after (when n >= 6).
bool CheckBlockTrailer(const Byte* Data, int32_t& Len);
