// DDE frames as a client reads them from the server.
#include "dde_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReadDdeFrames(data, size, DdeMaxFrameBody, false);
    return 0;
}
