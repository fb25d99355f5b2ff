// links: plots common platform
// Cost of a complete redraw of a 1000x700 Smith chart holding four traces of
// 20001 points each, shaped like measurements (noisy circles, the display
// window's four default trace attributes, other sweeps at every repaint), and
// of one point of incremental drawing during a run: erase the previous sweep's
// segment, draw the new one, and move the marker that follows the newest point,
// with each of the default markers of a display window's traces.
#include "plots/draw_attrib.h"
#include "plots/smith_raster.h"
#include <QApplication>
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

namespace {

TOsData Unit()
{
    TOsData s;
    s.MinDflt = s.MinAsk = -1;
    s.MaxDflt = s.MaxAsk = 1;
    return s;
}

// One frequency sweep of a load seen through a line: the reflection turns once
// around a circle off the centre, with measurement noise; every sweep is new.
void MeasuredSweep(TOneTrace& t, int n, std::mt19937& rng)
{
    std::normal_distribution<double> noise(0.0, 0.004);
    std::uniform_real_distribution<double> drift(-0.02, 0.02);
    const double cx = 0.2 + drift(rng), cy = -0.1 + drift(rng), rad = 0.45 + drift(rng);
    t.VyprazdniJednu();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        t.AddXY(cx + rad * std::cos(a) + noise(rng), cy + rad * std::sin(a) + noise(rng));
    }
}

void BM_SmithFullRedraw(benchmark::State& state)
{
    TSmithRaster r(nullptr, Unit(), Unit(), TRozne{});
    r.resize(1000, 700);
    // A few sets of four traces, drawn in turn: every repaint shows other sweeps.
    constexpr int sets = 4;
    std::vector<std::unique_ptr<TTraces>> pool;
    std::mt19937 rng(11);
    const TTracesAttrib attrs = MakeDefaultTracesAttrib();
    for (int p = 0; p < sets; ++p) {
        auto tr = std::make_unique<TTraces>();
        for (int k = 0; k < 4; ++k) {
            tr->Pridaj(QStringLiteral("S%1").arg(k + 1), nullptr, 4);
            (*tr)[k].SetAttr(attrs[size_t(k)]);
            MeasuredSweep((*tr)[k], MaxTracePoints, rng);
        }
        pool.push_back(std::move(tr));
    }
    int64_t k = 0;
    for (auto _ : state) {
        r.AssignTraces(pool[size_t(k++ % sets)].get());
        r.pBox1Paint();
        benchmark::DoNotOptimize(r.Image().constBits());
    }
    r.AssignTraces(nullptr);
    state.counters["points"] = double(4 * MaxTracePoints);
}
BENCHMARK(BM_SmithFullRedraw)->Unit(benchmark::kMillisecond);

// Arguments: points per sweep, and which of the display window's four default
// trace attributes the trace has (each with its own moving marker; the label
// names its shape and size).
void BM_MoveTraceSectionPerPoint(benchmark::State& state)
{
    const int n = int(state.range(0));
    TSmithRaster r(nullptr, Unit(), Unit(), TRozne{});
    r.resize(1000, 700);
    TTraces tr;
    tr.Pridaj("S11", nullptr, 4);
    // A display window's defaults: line on, no marker at every point, the moving marker on.
    const int attr = int(state.range(1));
    tr[0].SetAttr(MakeDefaultTracesAttrib()[size_t(attr)]);
    state.SetLabel(QStringLiteral("marker %1 size %2").arg(tr[0].Attr().Dots.Tvar).arg(tr[0].Attr().Dots.Dsize)
                       .toStdString());
    r.AssignTraces(&tr);
    r.pBox1Paint();
    r.AssignTraces(nullptr);
    std::mt19937 rng(7);
    constexpr int pool = 8;
    std::vector<TOneTrace> sweeps(pool);
    for (TOneTrace& s : sweeps) MeasuredSweep(s, n, rng);
    int64_t points = 0, k = 0;
    double seg = 0;
    for (auto _ : state) {
        const TOneTrace& src = sweeps[size_t(k++ % pool)];
        tr[0].VyprazdniJednu();
        for (int i = 0; i < src.TraceLength(); ++i) {
            tr[0].AddXY(src.GetX(i), src.GetY(i));
            r.MoveTraceSection(tr, i);
        }
        r.FillGrBufXY();
        points += src.TraceLength();
    }
    // Pixel length of the segments drawn, to show what a point cost covers.
    const auto& gx = r.Ox.g[0];
    const auto& gy = r.Oy.g[0];
    for (size_t i = 1; i < gx.size(); ++i) seg += std::hypot(double(gx[i] - gx[i - 1]), double(gy[i] - gy[i - 1]));
    state.SetItemsProcessed(points);
    state.counters["ns_per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["segment_px"] = gx.size() > 1 ? seg / double(gx.size() - 1) : 0.0;
    if (tr[0].last_x < 0) state.SkipWithError("the moving marker was never drawn");
}
BENCHMARK(BM_MoveTraceSectionPerPoint)->ArgNames({"points", "attr"})
    ->ArgsProduct({{101, 401, 1601}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv, true); }
