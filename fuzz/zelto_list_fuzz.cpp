// Device list file: any bytes are read; the list always holds 1 to 20 distinct
// addresses of 1..20, and a file without a valid one falls back to address 1.
#include "app/starters/can_starter.h"
#include "fuzz_support.h"
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".cfg");
    TZmCanAddrArray list{};
    int count = 0;
    if (!ReadZeltoList(path, list, count)) fuzz::Fail("an existing file is not read");
    if (count < 1 || count > 20) fuzz::Fail("device count out of range");
    for (int i = 0; i < count; ++i) {
        if (list[size_t(i)] < 1 || list[size_t(i)] > 20) fuzz::Fail("address out of range");
        if (std::count(list.begin(), list.begin() + count, list[size_t(i)]) != 1) fuzz::Fail("address listed twice");
    }
    return 0;
}
