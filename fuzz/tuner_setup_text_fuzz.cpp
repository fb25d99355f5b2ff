// Tuner setup text: any bytes read as a ".tns" file, as the setup file rescanned
// and with the comments kept where they carry the stub choke information.
#include "fuzz_support.h"
#include "simulator/tuner_setup_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".tns");
    TTunerDescr d = TTunerDescr::Defaults();
    (void)LoadTunerTextFile(d, path);
    TTunerDescr e = TTunerDescr::Defaults();
    (void)RescanTunerSetup(e, path);
    (void)ScanTunerText(e, path, false);
    return 0;
}
