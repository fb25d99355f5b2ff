// links: simulator device common platform
// One autotune search and one model record of the simulated device.
#include "simulator/device_model.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

struct Setup {
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    // Built from D, St and Dev, so it has to stay declared after them: members initialise in
    // declaration order. The callable returns 0.37 at every call, which keeps runs repeatable.
    TZeModel Mo{D, St, Dev, [] { return 0.37; }};
    Setup()
    {
        Mo.Tuner.KA_MdlDerivedData();
        Mo.Tuner.KA_FillFreqPars(2.45e9);
        Mo.BusyPause = nullptr;
    }
};

void BM_AutotuneSearch(benchmark::State& state)
{
    Setup s;
    int k = 0;
    for (auto _ : state) {
        // Steps the target round a circle of radius 0.4 in 10 degree steps: k = 9 gives 90
        // degrees, and k = 36 starts again at 0.
        double a = (k++ % 36) * 10 * M_PI / 180;
        s.Mo.Tuner.KA_AutoTun(Cmplx(0.4 * std::cos(a), 0.4 * std::sin(a)));
        benchmark::DoNotOptimize(s.St.StubTarg);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutotuneSearch);

void BM_ModelRecord(benchmark::State& state)
{
    Setup s;
    s.Mo.Runcert = 0.01;
    s.St.AtunPar.IsOn = 1;
    TMdoBuf mdo{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Mo.GetMobBytesAndTune(4, mdo));
        // Forces pending memory writes out in each pass, so the compiler cannot drop them as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelRecord);

} // namespace

BENCHMARK_MAIN();
