// DDE frames as the server reads them from a client (small frames only).
#include "dde_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReadDdeFrames(data, size, DdeMaxClientFrameBody, true);
    return 0;
}
