// links: plots common platform
// Cost of a complete redraw of a 20001-point trace on a 1000x700 Smith chart and
// of one point of incremental drawing (erase the old segment, draw the new one,
// move the marker).
#include "plots/smith_raster.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

TOsData Unit()
{
    TOsData s;
    s.MinDflt = s.MinAsk = -1;
    s.MaxDflt = s.MaxAsk = 1;
    return s;
}

void FillSpiral(TOneTrace& t, double phase)
{
    t.VyprazdniJednu();
    for (int i = 0; i < MaxTracePoints; ++i) {
        const double a = i * 0.003 + phase, m = 0.95 * (1.0 - i / 25000.0);
        t.AddXY(m * std::cos(a), m * std::sin(a));
    }
}

void BM_SmithFullRedraw(benchmark::State& state)
{
    TSmithRaster r(nullptr, Unit(), Unit(), TRozne{});
    r.resize(1000, 700);
    TTraces tr;
    tr.Pridaj("S11", nullptr, 4);
    FillSpiral(tr[0], 0);
    r.AssignTraces(&tr);
    for (auto _ : state) {
        r.pBox1Paint();
        benchmark::DoNotOptimize(r.Image().constBits());
    }
}
BENCHMARK(BM_SmithFullRedraw)->Unit(benchmark::kMillisecond);

void BM_MoveTraceSectionPerPoint(benchmark::State& state)
{
    TSmithRaster r(nullptr, Unit(), Unit(), TRozne{});
    r.resize(1000, 700);
    r.pBox1Paint();
    TTraces tr;
    tr.Pridaj("S11", nullptr, 4);
    tr[0].fAttr.Dots.Visible = true;   // a moving marker of shape 0 follows the newest point
    TOneTrace a, b;
    FillSpiral(a, 0);
    FillSpiral(b, 0.5);
    double phase = 0;
    int64_t points = 0;
    for (auto _ : state) {
        // One sweep erasing the previous one, point by point.
        const TOneTrace& src = (phase == 0) ? a : b;
        tr[0].VyprazdniJednu();
        for (int i = 0; i < src.TraceLength(); ++i) {
            tr[0].AddXY(src.GetX(i), src.GetY(i));
            r.MoveTraceSection(tr, i);
        }
        r.FillGrBufXY();
        phase = phase == 0 ? 1 : 0;
        points += src.TraceLength();
    }
    state.SetItemsProcessed(points);
    state.counters["ns_per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveTraceSectionPerPoint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
