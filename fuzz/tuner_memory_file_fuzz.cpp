// Tuner memory file: any bytes loaded as a ".mem" file of either version.
#include "fuzz_support.h"
#include "simulator/tuner_memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".mem");
    TTunerDescr d = TTunerDescr::Defaults();
    int32_t version = 0;
    const int32_t rc = LoadTunerMemFile(d, path, version);
    if (rc == 0) (void)TunerDescrUsable(d);
    if (size >= 133) {
        TMdlParSet s;
        (void)UnpackPoleTable(data, s);
    }
    return 0;
}
