// Serial frame receiver: the input arrives on the port after two bytes that pick
// the reader (frames one by one, waiting for a code, or an acknowledge), the code,
// the buffer and the length limit.
#include "fuzz_line.h"
#include "fuzz_support.h"
#include "serial/frame_receiver.h"
#include "serial/port_object.h"
#include "test_clocks.h"
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const int32_t maxLen = data[1];
    FakeClock clock;
    ScopedClock useClock(&clock);
    auto owned = std::make_unique<FuzzLine>(data + 2, size - 2);
    FuzzLine* line = owned.get();
    Com232.Handle = std::move(owned);
    // A small buffer of exactly its size, so that a write past its end is seen.
    const int32_t bufSize = (mode & 0x80) ? 64 : XferBufSize;
    std::vector<Byte> buf(size_t(bufSize), 0);
    int32_t count = 0;
    const Byte code = Byte((mode >> 2) & 0x1F);
    switch (mode & 3) {
    case 0:
    case 3:
        // Every call takes at least one byte, so this ends with the input.
        while (!line->Exhausted()) {
            Byte end = 0;
            (void)ReceiveFrame(maxLen, buf.data(), count, 1000, end, bufSize);
            if (count < 0 || count > bufSize) fuzz::Fail("frame longer than its buffer");
        }
        break;
    case 1:
        (void)WaitFrame(code, 1000, maxLen, count, buf.data(), bufSize);
        if (count < 0 || count > bufSize) fuzz::Fail("frame longer than its buffer");
        break;
    default: {
        Byte status = 0;
        (void)WaitAck(code, 1000, status);
        break;
    }
    }
    Com232.Handle.reset();
    return 0;
}
