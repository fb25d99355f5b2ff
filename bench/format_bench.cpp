// links: app common platform
// Numbers per second of the texts written for every plotted label and every
// DDE publication.
#include "app/dde_publisher.h"
#include "common/format.h"
#include "common/string_conversion.h"
#include "platform/dde/dde_frame.h"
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

// A load that moves a little from record to record, as a real one does.
TZresults RecordOf(size_t i)
{
    TZresults r;
    r.FreD = 2450e6 + double(i & 15) * 1e3;
    r.Mag_m = 0.5 + 1e-4 * double(i & 31);
    r.Pha_m = 30.0 - 0.01 * double(i & 63);
    r.Mag_z = 0.25 + 1e-4 * double(i & 7);
    r.Pha_z = -60.0 + 0.02 * double(i & 15);
    r.Pinc = 100.0 + kValues[i & 7] * 1e-9;
    r.Prfl = 25.0 * r.Mag_m * r.Mag_m;
    r.Temp = 25.0 + 0.1 * double(i & 3);
    r.ErrByte = Byte(i & 1);
    return r;
}

TDdeMotorData Motors()
{
    TDdeMotorData mot;
    mot.StubPos = {0, 120, 3400, 27};
    mot.MmPerStep = 0.0125;
    mot.MS1 = 3;
    return mot;
}

// The text of one published record and the frame it travels in, made as a
// text and then encoded.
void BM_DdeRecordText(benchmark::State& state)
{
    const TDdeMotorData mot = Motors();
    size_t i = 0;
    for (auto _ : state) {
        const TZresults r = RecordOf(i);
        const QByteArray frame =
            DdeEncodeFrame(TDdeFrameKind::Text, QStringLiteral("ZeltoDdeItem"), BuildDdeText(Byte(i & 3), r, mot, 0));
        ++i;
        benchmark::DoNotOptimize(frame.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DdeRecordText);

// The same frame as every record of a run with a monitor makes it: the text's
// bytes written straight after the frame's head.
void BM_DdeRecordFrame(benchmark::State& state)
{
    const TDdeMotorData mot = Motors();
    const QByteArray head = DdeFrameHead(TDdeFrameKind::Text, QStringLiteral("ZeltoDdeItem"));
    size_t i = 0;
    for (auto _ : state) {
        const TZresults r = RecordOf(i);
        QByteArray frame;
        frame.reserve(head.size() + 256);
        frame.append(head);
        AppendDdeText(frame, Byte(i & 3), r, mot, 0, QChar(u'.'));
        DdeCloseFrame(frame);
        ++i;
        benchmark::DoNotOptimize(frame.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DdeRecordFrame);

} // namespace

BENCHMARK_MAIN();
