// A block from the bus, frame by frame: the first 9 bytes are the start frame
// (length byte, 8 data bytes), every further 9 a data frame. Whatever the
// lengths and sums announce, nothing may be stored past the transfer buffer,
// and the received count never exceeds it.
#include "device/can/can_block.h"
#include "device/can/can_frames.h"
#include "device/link_mode.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void Take(const uint8_t* P)
{
    CanFrame.Len = Word(P[0] & 15);  // a broken driver may claim more than 8
    std::memcpy(CanFrame.Data, P + 1, 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9) return 0;
    // No adapter: the echoes and acknowledges go nowhere.
    CanNoHardware = true;
    Take(data);
    RcvBlockStart();
    for (size_t off = 9; off + 9 <= size; off += 9) {
        Take(data + off);
        RcvBlockData();
    }
    if (RcvBlock.RcvCount > uint32_t(XferBufSize)) std::abort();
    (void)RcvBlockCheck();
    return 0;
}
