// Measurement record in its CAN form: one byte picks the presence flags and the
// surroundings, the rest (up to a record) is the record as the frames assembled it.
#include "decode_env.h"
#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static fuzz::DecodeEnv coax(false), guide(true);
    const uint8_t sel = data[0];
    TMerObjekt mo{};
    std::memcpy(mo.data(), data + 1, std::min(size - 1, mo.size()));
    const TMerPresence flags{(sel & 1) != 0, (sel & 2) != 0};
    TZresults r;
    Word nmo = 0;
    (void)DekodMerData(mo, r, nmo, flags, (sel & 4) ? guide.Env : coax.Env);
    return 0;
}
