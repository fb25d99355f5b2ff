#pragma once
// Receiving frames from the escaped byte stream of the port object: escape+FS opens
// a frame, data bytes follow, escape+code closes it and says what it was.
#include "common/constants.h"
#include "device/link_mode.h"

inline constexpr Byte AckEndCode = 4;

// One frame into Buf. MaxLen 0 means "any length", which is still bounded by
// BufSize (the transfer buffer by default); a longer frame ends with false.
// False as well when a byte read failed or Tout_ms passed since the frame start.
bool ReceiveFrame(int32_t MaxLen, Byte* Buf, int32_t& Count, int32_t Tout_ms, Byte& EndCode,
                  int32_t BufSize = XferBufSize);
// Repeats ReceiveFrame until a frame closed by Code came or Tout_ms passed.
bool WaitFrame(Byte Code, int32_t Tout_ms, int32_t MaxLen, int32_t& Count, Byte* Buf,
               int32_t BufSize = XferBufSize);
// Waits for the acknowledge [Code, Status] closed by 4; Status 255 when none came.
bool WaitAck(Byte Code, int32_t Tout_ms, Byte& Status);
// True when no acknowledge of Code came or its status is not 0.
bool AckFailed(Byte Code, int32_t Tout_ms);
