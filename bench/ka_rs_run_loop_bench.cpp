// links: device_peers xvfb_process Qt6::Core
// The serial program as a user runs it, against a device streaming 200 records/s
// over a pseudo-terminal, beside the plainest readers of the same stream in the
// same windows of time. This process plays the device (its values wander from
// record to record, as a measuring device's do) and starts the real Ka_rs as a
// user starts it (--port=PATH, its own profile), with its window shown on a
// private X server (Xvfb) that this process starts (x:1), or offscreen (x:0, the
// extra rows). The run is the program's own run loop (--run-ms), with "DDE
// Server" on and every record published to a monitor in a process of its own
// (bench/dde_bench_client) where the row has one: monitor:1 acknowledges every
// text (as the monitor program does), monitor:2 reads every text and never
// acknowledges one. Beside it, on copies of the stream, byte for byte at the
// same moments: bare_qt_pty_reader (a Qt event loop woken by the line, the
// records taken out of the framing: the floor under any Qt program) and
// bare_pty_reader (the same in C, blocked in read()).
// The CPU time (the scheduler's nanosecond counts, all threads) and the wake-ups
// (voluntary context switches) of every process are read over 12 windows of 4 s
// each; every figure is given as its spread over the windows (NAME_min, _med,
// _max), the machine's 1-minute load beside it (load_min, load_max).
// Counters: qt_ratio (Ka_rs over the Qt reader), c_ratio (over the C reader),
// cpu_pct and qt_reader_cpu_pct (of one core), wakeups_per_record (Ka_rs, all
// threads, per record the device sent), main_wakeups_per_s (its GUI thread),
// monitor_texts_per_s and monitor_cpu_pct, device_records_per_s; records_per_s
// (what the loop took in over its whole run), startup_s, dropped (records that
// came due while the line was still full).
// Goals (x:1, rate:200): monitor:1 qt_ratio_med at most 2.5, monitor:0 at most
// 2.0, quiet and under load; wakeups_per_record at most 1.5.
// Where Xvfb is missing the x:1 rows say so and measure nothing.
//
// Run: build-dir/bench/ka_rs_run_loop_bench [--benchmark_filter=x:1]
// KA_RS_EXE=path in the environment runs another build of the program.
#include "bench_x_server.h"
#include "program_session.h"
#include "streaming_device.h"
#include "bench_main.h"
#include <benchmark/benchmark.h>

namespace {

// A bare reader Exe on a copy of the stream; empty when it is running.
QString StartBareReader(QProcess& Bare, const QString& Exe, const QString& Path)
{
    Bare.setProcessChannelMode(QProcess::SeparateChannels);
    Bare.start(Exe, {Path});
    if (!Bare.waitForStarted(10000)) return QStringLiteral("the bare reader %1 did not start").arg(Exe);
    QElapsedTimer t;
    t.start();
    while (!Bare.canReadLine() && t.elapsed() < 10000) Bare.waitForReadyRead(100);
    return Bare.readLine().trimmed() == "ready" ? QString()
                                                : QStringLiteral("the bare reader %1 did not open its line").arg(Exe);
}

void EndReader(QProcess& P)
{
    if (P.state() == QProcess::NotRunning) return;
    P.terminate();   // our own child, by its pid
    if (!P.waitForFinished(5000)) P.kill();
}

// range(0): 1 on the X server; range(1): records per second (0: line rate);
// range(2): the monitor (0 none, 1 acknowledging, 2 reading).
void BM_KaRs(benchmark::State& state)
{
#if !defined(KA_RS_EXE) || !defined(BARE_PTY_READER_EXE) || !defined(BARE_QT_PTY_READER_EXE)
    state.SkipWithError("built without the Ka_rs program or the bare readers");
    return;
#else
    const bool onX = state.range(0) != 0;
    SessionPlan plan;
    plan.Exe = qEnvironmentVariable("KA_RS_EXE", QStringLiteral(KA_RS_EXE));
    plan.ProgramName = QStringLiteral("Ka_rs");
    plan.Monitor = MonitorKind(state.range(2));
    QString why;
    if (!BenchDisplayEnv(onX, plan.Env, why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        peer::StreamingDevice dev(double(state.range(1)));
        peer::PtyPeer cMirror, qtMirror;
        if (!dev.Ok() || !cMirror.Ok() || !qtMirror.Ok()) {
            state.SkipWithError("no pseudo-terminals");
            break;
        }
        dev.Noise = {0.003, 0.3, 0.002};
        QProcess cReader, qtReader;
        QString error = StartBareReader(cReader, QStringLiteral(BARE_PTY_READER_EXE), cMirror.SlavePath());
        if (error.isEmpty()) error = StartBareReader(qtReader, QStringLiteral(BARE_QT_PTY_READER_EXE), qtMirror.SlavePath());
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        dev.Line().Tee = [&](const uint8_t* P, size_t N) {
            cMirror.Send(P, N);
            qtMirror.Send(P, N);
        };
        plan.Args = {QStringLiteral("--port=") + dev.SlavePath()};
        plan.Beside = {[&] { return ThreadsOf(qtReader.processId()); },
                       [&] { return ThreadsOf(cReader.processId()); }};
        plan.Counts = {[&] { return dev.RecordsSent(); }};
        const SessionResult r = RunSession(plan);
        dev.Line().Tee = nullptr;
        EndReader(cReader);
        EndReader(qtReader);
        if (!r.Error.isEmpty()) {
            state.SkipWithError(r.Error.toStdString().c_str());
            break;
        }
        const WindowSampler& s = r.Sampler;
        state.SetIterationTime(s.TotalS());
        const std::vector<double> ka = s.CpuPct(0), qt = s.CpuPct(3), c = s.CpuPct(4);
        ReportSpread(state, "qt_ratio", Ratios(ka, qt));
        ReportSpread(state, "c_ratio", Ratios(ka, c));
        ReportSpread(state, "cpu_pct", ka);
        ReportSpread(state, "qt_reader_cpu_pct", qt);
        ReportSpread(state, "wakeups_per_record", Ratios(s.WakesPerS(0), s.CountPerS(0)));
        ReportSpread(state, "main_wakeups_per_s", s.WakesPerS(1));
        ReportSpread(state, "device_records_per_s", s.CountPerS(0));
        if (plan.Monitor != MonitorKind::None) {
            ReportSpread(state, "monitor_texts_per_s", s.CountPerS(1));
            ReportSpread(state, "monitor_cpu_pct", s.CpuPct(2));
        }
        ReportLoad(state, s);
        const double records = r.Out.count(QStringLiteral("records")) ? r.Out.at(QStringLiteral("records")).toDouble() : 0;
        state.counters["records_per_s"] = r.PhaseS > 0 ? records / r.PhaseS : 0;
        state.counters["startup_s"] = r.StartupS;
        state.counters["dropped"] = double(dev.RecordsDropped());
    }
#endif
}
// A program start is too heavy to repeat: one run of 12 windows each. On X: no
// monitor, one that acknowledges, one that only reads; offscreen as extra rows,
// and at the line's rate.
BENCHMARK(BM_KaRs)
    ->ArgNames({"x", "rate", "monitor"})
    ->Args({1, 200, 0})->Args({1, 200, 1})->Args({1, 200, 2})
    ->Args({0, 200, 0})->Args({0, 200, 1})->Args({0, 0, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
