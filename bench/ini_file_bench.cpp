// links: platform
// The whole-setup save writes thousands of keys into one INI object and then
// the file; this measures that and the reading of such a file at start-up.
#include "platform/ini_file.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A setup of the usual shape: some tens of sections of some tens of keys.
void FillSetup(TIniFile& ini, int sections, int keys)
{
    for (int s = 0; s < sections; ++s)
        for (int k = 0; k < keys; ++k)
            ini.WriteInteger(QString("Section%1").arg(s), QString("Key%1").arg(k), s * 1000 + k);
}

void BM_IniWriteSetup(benchmark::State& state)
{
    QTemporaryDir dir;
    const int sections = int(state.range(0)), keys = 50;
    for (auto _ : state) {
        TIniFile ini(dir.filePath("setup.ini"));
        for (int s = 0; s < sections; ++s)
            ini.EraseSection(QString("Section%1").arg(s));
        FillSetup(ini, sections, keys);
        benchmark::DoNotOptimize(ini.UpdateFile());
    }
    state.SetItemsProcessed(state.iterations() * sections * keys);
}
BENCHMARK(BM_IniWriteSetup)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_IniReadSetup(benchmark::State& state)
{
    QTemporaryDir dir;
    const int sections = int(state.range(0)), keys = 50;
    {
        TIniFile ini(dir.filePath("setup.ini"));
        FillSetup(ini, sections, keys);
    }
    for (auto _ : state) {
        TIniFile ini(dir.filePath("setup.ini"));
        int64_t sum = 0;
        for (int s = 0; s < sections; ++s)
            for (int k = 0; k < keys; ++k)
                sum += ini.ReadInteger(QString("section%1").arg(s), QString("KEY%1").arg(k), 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sections * keys);
}
BENCHMARK(BM_IniReadSetup)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
