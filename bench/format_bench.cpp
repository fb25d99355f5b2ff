// links: common platform
// Numbers per second of the texts written for every plotted label and every
// DDE publication.
#include "common/format.h"
#include "common/string_conversion.h"
#include <benchmark/benchmark.h>
#include <array>

namespace {

// A spread of magnitudes so that both the fixed and the exponent paths run.
const std::array<double, 8> kValues = {0.05, 12.5, 1234.5678, 12346.0, -0.0123, 2.45e9, 0.5, 1e-7};

void BM_FloatToStr3(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        QString s = FloatToStr3(kValues[i++ & 7]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr3);

void BM_FormatExponent(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        QString s = Format("%1.5e", {kValues[i++ & 7]});
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatExponent);

void BM_FormatFixedLine(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        QString s = Format("%7.2f\t%7.2f\t%d", {kValues[i & 7], kValues[(i + 1) & 7], int(i)});
        ++i;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_FormatFixedLine);

} // namespace

BENCHMARK_MAIN();
