// links: device_peers xvfb_process Qt6::Core Qt6::Network
// The CAN program as a user runs it, against devices on Qt's virtual CAN bus,
// beside the plainest reader of the same bus in the same windows of time. This
// process starts the device peer program (1, 3 or 20 nodes, 200 records/s each,
// the values wandering from record to record as a measuring device's do), the
// bare reader (bench/can_bare_reader: one QCanBusDevice, every frame read at
// framesReceived, nothing else) and the real Ka_can as a user starts it, in a
// profile of its own, with its window shown on a private X server (Xvfb) that
// this process starts (x:1), or offscreen (x:0, the extra rows). Every frame
// goes through virtualcan's TCP loopback to both readers.
// The run is the program's own run loop (--run-ms); only the selected device
// streams (all:0, the program starts the one it runs) or every device does
// (all:1). "DDE Server" is on with every record published to a monitor in a
// process of its own (bench/dde_bench_client) where the row has one: monitor:1
// acknowledges every text (as the monitor program does), monitor:2 reads every
// text and never acknowledges one.
// The CPU time (the scheduler's nanosecond counts, all threads) and the wake-ups
// (voluntary context switches) are read over 12 windows of 4 s each; every
// figure is given as its spread over the windows (NAME_min, _med, _max), the
// machine's 1-minute load beside it (load_min, load_max).
// - Run/x/devices/all/monitor. Counters: cpu_ratio and wake_ratio (Ka_can over
//   the bare reader), cpu_pct, bare_cpu_pct, gui_cpu_pct (Ka_can's GUI thread),
//   wakeups_per_s, monitor_texts_per_s and monitor_cpu_pct; records_per_s (what
//   the loop took over its whole run), bare_frames (what the bare reader read
//   in all), startup_s.
//   Goal (x:1, all:0, monitor:1, 1, 3 and 20 devices): cpu_ratio_med at most
//   2.0, quiet and under load. Offscreen, all:1 and apart:1 (every device
//   streams and sends each frame in a write of its own, as an adapter may hand
//   over each): cpu_ratio at most 2, wake_ratio at most 1.5.
// - Idle: after the start-up, no run. Goal: cpu_pct under 1 %.
// - DeviceGone: a run whose device has gone (the peer, and with it the bus's
//   server, ended). Goal: cpu_pct under 1 %.
// Where Xvfb is missing the x:1 rows say so and measure nothing.
//
// Run: build-dir/bench/ka_can_run_loop_bench [--benchmark_filter=x:1]
// KA_CAN_EXE=path in the environment runs another build of the program.
#include "bench_x_server.h"
#include "can_peer_process.h"
#include "program_session.h"
#include "bench_main.h"
#include <benchmark/benchmark.h>

namespace {

enum class Phase { Run, Idle, DeviceGone };

// Starts the bare reader on the bus; empty when it is connected, else why not.
QString StartBareReader(QProcess& Bare, const QString& Url)
{
#if defined(CAN_BARE_READER_EXE)
    Bare.start(QStringLiteral(CAN_BARE_READER_EXE), {QStringLiteral("--bus"), Url});
    QByteArray ready;
    while (Bare.waitForStarted(10000) && !ready.contains("ready") && Bare.waitForReadyRead(10000))
        ready += Bare.readAllStandardOutput();
    return ready.contains("ready") ? QString() : QStringLiteral("the bare reader did not connect");
#else
    (void)Bare, (void)Url;
    return QStringLiteral("built without the bare reader");
#endif
}

// Ends the bare reader; the frames it read (-1 when it did not say).
double EndBareReader(QProcess& Bare)
{
    if (Bare.state() == QProcess::NotRunning) return -1;
    Bare.terminate();   // our own child, by its pid
    if (!Bare.waitForFinished(5000)) Bare.kill();
    const QByteArray out = Bare.readAllStandardOutput();
    const qsizetype at = out.indexOf("frames=");
    return at < 0 ? -1 : out.mid(at + 7).trimmed().toDouble();
}

void EndProcess(QProcess& P)
{
    if (P.state() == QProcess::NotRunning) return;
    P.kill();   // our own child, by its pid
    P.waitForFinished(5000);
}

struct Row {
    bool OnX = false;
    int Devices = 1;
    Phase P = Phase::Run;
    bool All = false, Apart = false;
    MonitorKind Monitor = MonitorKind::None;
};

void RunRow(benchmark::State& state, const Row& R)
{
#if !defined(KA_CAN_EXE) || !defined(CAN_DEVICE_PEER_EXE)
    (void)R;
    state.SkipWithError("built without Ka_can or the CAN device peer");
    return;
#else
    SessionPlan plan;
    plan.Exe = qEnvironmentVariable("KA_CAN_EXE", QStringLiteral(KA_CAN_EXE));
    plan.ProgramName = QStringLiteral("Ka_can");
    plan.Monitor = R.Monitor;
    QString why;
    if (!BenchDisplayEnv(R.OnX, plan.Env, why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QStringList nodes;
        for (int a = 1; a <= R.Devices; ++a) nodes << QString::number(a);
        QProcess dev, bare;
        QString url;
        QString error = StartCanDevicePeer(dev, QStringLiteral(CAN_DEVICE_PEER_EXE),
                                           {"--nodes", nodes.join(','), "--rate", "200", "--together", R.All ? "1" : "0",
                                            "--apart", R.Apart ? "1" : "0", "--vary", "1"},
                                           url);
        const bool reading = R.P == Phase::Run;
        if (error.isEmpty() && reading) error = StartBareReader(bare, url);
        if (!error.isEmpty()) {
            EndProcess(dev);
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        plan.SetupExtra = "[CanBus]\r\nPcanPlugin=virtualcan\r\nPcanInterface=" + url.toUtf8() + "\r\n";
        plan.UserFiles = {{QStringLiteral("ZeltoList.cfg"), "[ZeltoList]\r\nZELTO_LIST=" + nodes.join(' ').toUtf8() + "\r\n"}};
        if (R.P == Phase::Idle) {
            plan.StartLine = QStringLiteral("idle=start");
            plan.PhaseArg = QStringLiteral("--idle-ms=");
        }
        // A device gone needs its loss noticed before the windows.
        plan.SettleMs = R.P == Phase::DeviceGone ? 2500 : 1000;
        if (R.P == Phase::DeviceGone) plan.During = {{1500, [&] { EndProcess(dev); }}};
        if (reading) plan.Beside = {[&] { return ThreadsOf(bare.processId()); }};
        const SessionResult r = RunSession(plan);
        const double frames = EndBareReader(bare);
        EndProcess(dev);
        QString fault = r.Error;
        const double records = r.Out.count(QStringLiteral("records")) ? r.Out.at(QStringLiteral("records")).toDouble() : 0;
        if (fault.isEmpty() && R.P == Phase::Run && records <= 0) fault = QStringLiteral("no record reached the loop");
        if (!fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            break;
        }
        const WindowSampler& s = r.Sampler;
        state.SetIterationTime(s.TotalS());
        const std::vector<double> ka = s.CpuPct(0);
        ReportSpread(state, "cpu_pct", ka);
        ReportSpread(state, "wakeups_per_s", s.WakesPerS(0));
        ReportSpread(state, "gui_cpu_pct", s.CpuPct(1));
        ReportLoad(state, s);
        state.counters["startup_s"] = r.StartupS;
        if (!reading) continue;
        ReportSpread(state, "cpu_ratio", Ratios(ka, s.CpuPct(3)));
        ReportSpread(state, "wake_ratio", Ratios(s.WakesPerS(0), s.WakesPerS(3)));
        ReportSpread(state, "bare_cpu_pct", s.CpuPct(3));
        if (R.Monitor != MonitorKind::None) {
            ReportSpread(state, "monitor_texts_per_s", s.CountPerS(0));
            ReportSpread(state, "monitor_cpu_pct", s.CpuPct(2));
        }
        state.counters["records_per_s"] = r.PhaseS > 0 ? records / r.PhaseS : 0;
        if (frames >= 0) state.counters["bare_frames"] = frames;
    }
#endif
}

// A program start is too heavy to repeat: one run each.
void BM_KaCanRun(benchmark::State& state)
{
    RunRow(state, {.OnX = state.range(0) != 0, .Devices = int(state.range(1)), .All = state.range(2) != 0,
                   .Apart = state.range(3) != 0, .Monitor = MonitorKind(state.range(4))});
}
void RunRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"x", "devices", "all", "apart", "monitor"});
    // As the user has it: on X, only the selected device streaming, each monitor.
    for (int m : {0, 1, 2})
        for (int d : {1, 3, 20}) b->Args({1, d, 0, 0, m});
    // Extra rows, offscreen: every device streaming, and each frame a write of its own.
    for (int d : {1, 3, 20}) b->Args({0, d, 0, 0, 0});
    for (int d : {1, 3, 20}) b->Args({0, d, 1, 0, 0});
    for (int d : {3, 20}) b->Args({0, d, 1, 1, 0});
}
BENCHMARK(BM_KaCanRun)->Apply(RunRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanIdle(benchmark::State& state) { RunRow(state, {.P = Phase::Idle}); }
BENCHMARK(BM_KaCanIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanDeviceGone(benchmark::State& state) { RunRow(state, {.P = Phase::DeviceGone}); }
BENCHMARK(BM_KaCanDeviceGone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
