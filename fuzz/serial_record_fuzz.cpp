// Measurement record in its serial form: one byte picks live or stored, the
// surroundings and whether the received length is known; the rest is the record.
#include "decode_env.h"
#include "serial/serial_record.h"
#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static fuzz::DecodeEnv coax(false), guide(true);
    const uint8_t sel = data[0];
    TMerObjekt mo{};
    const size_t n = std::min(size - 1, mo.size());
    std::memcpy(mo.data(), data + 1, n);
    // The link passes what the frame held, which may be longer than a record.
    const int received = (sel & 2) ? int(size - 1) : 0;
    TZresults r;
    Word nmo = 0;
    (void)DekodSerialFormRecord(mo, (sel & 1) != 0, received, r, nmo, (sel & 4) ? guide.Env : coax.Env);

    TMotPos pos{};
    Byte ms1 = 0, ms2 = 0, bits = 0;
    TMotTarget mot{pos, ms1, ms2, bits};
    (void)DekodMerDataSerial(mo, int(n), r, nmo, coax.Env, mot);
    (void)SerialRecordLength(mo[0]);
    return 0;
}
