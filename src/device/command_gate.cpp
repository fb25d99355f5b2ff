/*
 * Decides which command codes may go out while ZmWin reports an identity error; without ZmWin or
 * without that error nothing is blocked.
 */
#include "device/command_gate.h"
#include "device/device_object.h"
#include <bitset>

namespace {
std::bitset<256> MakePermitted()
{
    std::bitset<256> s;
    for (int c : {0, 1, 2, 5, 8, 10, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 34, 36, 37,
                  40, 42, 43, 45, 47, 49, 50, 52, 59, 61, 62, 63, 64, 65, 66, 72, 73, 74, 77, 80,
                  81, 84, 95, 97})
        s.set(size_t(c));
    return s;
}
} // namespace

bool id_permitted(Byte Code)
{
    // Built once, on the first call; a Byte cannot index past the 256 bits.
    static const std::bitset<256> permitted = MakePermitted();
    return permitted.test(Code);
}

bool id_blocked(Byte Code) { return ZmWin && ZmWin->IdFail && !id_permitted(Code); }
