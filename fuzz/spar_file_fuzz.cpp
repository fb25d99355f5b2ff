// S-parameter file: the file loaded into the transform, then coefficients asked
// for at every table frequency, between them, outside them and at non-finite ones.
#include "device/bilin_transf.h"
#include "fuzz_support.h"
#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".txt");
    TBilinTransf bt;
    QString used;
    bt.LoadAndConvert(used, path);
    const TArrD& ff = bt.FBis.ff;
    std::vector<double> probe = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 0,
                                 -1, 1e30};
    for (size_t i = 0; i < ff.size() && i < 64; ++i) {
        probe.push_back(ff[i]);
        if (i + 1 < ff.size()) probe.push_back(ff[i] / 2 + ff[i + 1] / 2);
    }
    for (double f : probe) {
        (void)bt.GetCoef(f);
        (void)bt.TransformLoadToInput(Cmplx(0.25, -0.5), f);
        (void)bt.TransformInputToLoad(Cmplx(0.25, -0.5), f);
    }
    if (ff.size() <= 64) (void)bt.BiStructToStr(cfReIm, cfReIm);
    return 0;
}
