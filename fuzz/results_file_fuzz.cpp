// The model's results file: any bytes read as the file the File source replays.
#include "fuzz_support.h"
#include "simulator/results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".txt");
    std::vector<TFileResults> rows;
    QString err;
    (void)ReadResultsFile(path, rows, err);
    return 0;
}
