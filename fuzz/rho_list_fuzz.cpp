// Rho list of the scenario maker: any text analysed with either answer to its
// error boxes; every record read holds one frequency per coefficient.
#include "fuzz_support.h"
#include "simulator/rho_list.h"
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)).split(QLatin1Char('\n'));
    for (bool abort : {false, true}) {
        std::vector<TRhoRecord> recs;
        ParseRhoList(lines, recs, [abort](const QString&) { return abort; });
        for (const TRhoRecord& r : recs)
            if (r.Rho.empty() || r.Rho.size() != r.Freq.size()) fuzz::Fail("record without its rows");
    }
    return 0;
}
