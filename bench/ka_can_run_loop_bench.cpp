// links: device_peers Qt6::Core Qt6::Network
// The CAN program against devices on Qt's virtual CAN bus, set beside a bare
// reader of the same bus in the same run. This process starts the device peer
// program (1, 3 or 20 nodes, 200 records/s each), the bare reader
// (bench/can_bare_reader: one QCanBusDevice whose framesReceived it counts, every
// frame read) and the real Ka_can in a profile of its own; every frame goes
// through virtualcan's TCP loopback to both readers.
// Both programs are measured over five windows of one second (after the phase
// has settled): CPU time of all threads (the scheduler's nanosecond counts) and
// wake-ups (voluntary context switches of all threads), per second of wall time.
// The medians of the five windows are reported, and the median of the five
// windows' ratios program / bare reader.
// - Run/devices:N/all:0: the run loop takes the selected device's records, and
//   only that device streams (the program starts the one it runs).
// - Run/devices:N/all:1: every device streams while the program runs one of them.
//   Goals, all six: cpu_ratio at most 2, wake_ratio at most 1.5.
// - RunFramesApart/N: every device streams and sends each frame in a write of
//   its own (as an adapter may hand over each).
// - Idle: after the start-up, no run. Goal: cpu_pct under 1 %.
// - DeviceGone: a run whose device has gone (the peer, and with it the bus's
//   server, ended). Goal: cpu_pct under 1 %.
// Counters: cpu_pct and wakeups_per_s (Ka_can), bare_cpu_pct and
// bare_wakeups_per_s, cpu_ratio and wake_ratio, gui_cpu_pct and gui_wakeups_per_s
// (Ka_can's GUI thread), records_per_s (the records the loop took, over the run's
// own time from its start to its end as this process saw them), bare_frames_per_s
// (what the bare reader read in the windows), startup_s (start of the program to
// the end of its start-up).
// The peer writes the three frames of a node's record in one write, back to back
// as the device puts them on the bus; the nodes' records are written one after
// another, and all nodes' records fall due at the same moments (every 5 ms).
//
// Run: build-dir/bench/ka_can_run_loop_bench [--benchmark_filter=Run]
#include "can_peer_process.h"
#include "process_cpu.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <vector>

namespace {

enum class Phase { Run, Idle, DeviceGone };

constexpr int Windows = 5;
constexpr qint64 WindowMs = 1000;

// What both programs had used at one moment of the phase.
struct Sample {
    qint64 WallNs = 0;
    peer::TaskUse Ka, Gui, Bare;
};

struct Outcome {
    QString Error;
    std::vector<Sample> Samples;
    double StartupS = 0, RunS = 0, BareFrames = -1;
    int64_t Records = 0;
};

bool WriteText(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size();
}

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

// The frames the bare reader has read so far; -1 when it did not say.
double BareFrames(QProcess& Bare)
{
    Bare.write("\n");
    QByteArray line;
    while (!line.contains('\n') && Bare.waitForReadyRead(2000)) line += Bare.readAllStandardOutput();
    return line.startsWith("frames=") ? line.mid(7).trimmed().toDouble() : -1;
}

void EndProcess(QProcess& P)
{
    if (P.state() == QProcess::NotRunning) return;
    P.kill();
    P.waitForFinished(5000);
}

Outcome RunKaCan(int Devices, Phase P, bool All, bool FramesApart)
{
    Outcome o;
#if !defined(KA_CAN_EXE) || !defined(CAN_DEVICE_PEER_EXE)
    (void)Devices, (void)P, (void)All, (void)FramesApart;
    o.Error = QStringLiteral("built without Ka_can or the CAN device peer");
    return o;
#else
    QStringList nodes;
    for (int a = 1; a <= Devices; ++a) nodes << QString::number(a);

    QProcess dev, bare;
    QString url;
    o.Error = StartCanDevicePeer(dev, QStringLiteral(CAN_DEVICE_PEER_EXE),
                                 {"--nodes", nodes.join(','), "--rate", "200", "--together", All ? "1" : "0",
                                  "--apart", FramesApart ? "1" : "0"},
                                 url);
    if (!o.Error.isEmpty()) return o;
    if (P == Phase::Run) o.Error = StartBareReader(bare, url);
    if (!o.Error.isEmpty()) {
        EndProcess(dev);
        return o;
    }

    QTemporaryDir dir;
    const QString data = dir.filePath("data"), run = dir.filePath("run"), user = data + "/Quarix/ZelSoft";
    QDir().mkpath(user);
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!WriteText(user + "/Ka_can.ini", "[CanBus]\r\nPcanPlugin=virtualcan\r\nPcanInterface=" + url.toUtf8() + "\r\n") ||
        !WriteText(user + "/ZeltoList.cfg", "[ZeltoList]\r\nZELTO_LIST=" + nodes.join(' ').toUtf8() + "\r\n")) {
        o.Error = QStringLiteral("cannot write the setup");
        return o;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_RUNTIME_DIR", run);

    // The windows begin a little after the phase's start line (the run's start
    // commands are not the loop; a device gone needs its loss noticed first).
    const qint64 settleMs = P == Phase::DeviceGone ? 2500 : 500;
    const qint64 phaseMs = settleMs + Windows * WindowMs + 500;
    QProcess ka;
    ka.setProcessEnvironment(env);
    QStringList args{"--quit-save"};
    if (P == Phase::Idle) args << QStringLiteral("--idle-ms=%1").arg(phaseMs);
    else args << QStringLiteral("--run-ms=%1").arg(phaseMs);
    QElapsedTimer since;
    since.start();
    ka.start(QStringLiteral(KA_CAN_EXE), args);
    if (!ka.waitForStarted(10000)) {
        o.Error = QStringLiteral("Ka_can did not start");
        return o;
    }
    const QString startLine = P == Phase::Idle ? "idle" : "run", endLine = P == Phase::Idle ? "idle" : "records";
    QElapsedTimer phase;
    bool started = false, ended = false, killed = false;
    double bare0 = -1;
    QByteArray pending;
    std::map<QString, QString> out;
    auto sample = [&] {
        Sample s;
        s.WallNs = phase.nsecsElapsed();
        s.Ka = peer::ProcessUse(ka.processId());
        s.Gui = peer::ThreadUse(ka.processId(), ka.processId());
        if (P == Phase::Run) s.Bare = peer::ProcessUse(bare.processId());
        o.Samples.push_back(s);
    };
    while (ka.state() != QProcess::NotRunning && since.elapsed() < 240000) {
        ka.waitForReadyRead(2);
        pending += ka.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0) continue;
            const QString key = line.left(eq), value = line.mid(eq + 1);
            out.emplace(key, value);
            if (key == "startup") o.StartupS = double(since.elapsed()) / 1000;
            if (key == startLine && value == "start" && !started) {
                started = true;
                phase.start();
            }
            if (key == endLine && (P != Phase::Idle || value == "done") && started && !ended) {
                ended = true;
                o.RunS = double(phase.nsecsElapsed()) * 1e-9;
            }
        }
        if (!started || ended) continue;
        if (P == Phase::DeviceGone && !killed && phase.elapsed() > 1500) {
            killed = true;
            EndProcess(dev);
        }
        const size_t due = o.Samples.size();
        if (due <= size_t(Windows) && phase.elapsed() >= settleMs + qint64(due) * WindowMs) {
            sample();
            if (P == Phase::Run && due == 0) bare0 = BareFrames(bare);
            if (P == Phase::Run && due == size_t(Windows) && bare0 >= 0) {
                const double b = BareFrames(bare);
                if (b >= 0) o.BareFrames = b - bare0;
            }
        }
    }
    EndProcess(ka);
    EndProcess(bare);
    EndProcess(dev);
    if (out["startup"] != "done") o.Error = QStringLiteral("the start-up did not finish: ") + out["message"];
    else if (o.Samples.size() != size_t(Windows) + 1) o.Error = QStringLiteral("the phase ended before its windows");
    else if (!std::all_of(o.Samples.begin(), o.Samples.end(), [&](const Sample& s) {
                 return s.Ka.Ok() && s.Gui.Ok() && (P != Phase::Run || s.Bare.Ok());
             }))
        o.Error = QStringLiteral("cannot read what the programs used");
    else if (out["close"] != "Saved") o.Error = QStringLiteral("Ka_can did not close with its setup saved");
    o.Records = out["records"].toLongLong();
    if (o.Error.isEmpty() && P == Phase::Run && o.Records <= 0) o.Error = QStringLiteral("no record reached the loop");
    return o;
#endif
}

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

// Per second of each window: the medians of the windows.
struct Rates {
    std::vector<double> Cpu, Wake;
};
Rates PerWindow(const std::vector<Sample>& S, peer::TaskUse Sample::*Of)
{
    Rates r;
    for (size_t k = 1; k < S.size(); ++k) {
        const double s = double(S[k].WallNs - S[k - 1].WallNs) * 1e-9;
        r.Cpu.push_back(100.0 * ((S[k].*Of).CpuS - (S[k - 1].*Of).CpuS) / s);
        r.Wake.push_back(double((S[k].*Of).Wakeups - (S[k - 1].*Of).Wakeups) / s);
    }
    return r;
}

std::vector<double> Ratios(const std::vector<double>& A, const std::vector<double>& B)
{
    std::vector<double> r;
    for (size_t k = 0; k < A.size() && k < B.size(); ++k) r.push_back(B[k] > 0 ? A[k] / B[k] : 0);
    return r;
}

void Report(benchmark::State& state, const Outcome& o, Phase P)
{
    const double windowS = double(o.Samples.back().WallNs - o.Samples.front().WallNs) * 1e-9;
    state.SetIterationTime(windowS);
    const Rates ka = PerWindow(o.Samples, &Sample::Ka), gui = PerWindow(o.Samples, &Sample::Gui);
    state.counters["cpu_pct"] = Median(ka.Cpu);
    state.counters["wakeups_per_s"] = Median(ka.Wake);
    state.counters["gui_cpu_pct"] = Median(gui.Cpu);
    state.counters["gui_wakeups_per_s"] = Median(gui.Wake);
    state.counters["startup_s"] = o.StartupS;
    if (P != Phase::Run) return;
    const Rates bare = PerWindow(o.Samples, &Sample::Bare);
    state.counters["bare_cpu_pct"] = Median(bare.Cpu);
    state.counters["bare_wakeups_per_s"] = Median(bare.Wake);
    state.counters["cpu_ratio"] = Median(Ratios(ka.Cpu, bare.Cpu));
    state.counters["wake_ratio"] = Median(Ratios(ka.Wake, bare.Wake));
    state.counters["records_per_s"] = o.RunS > 0 ? double(o.Records) / o.RunS : 0;
    if (o.BareFrames >= 0) state.counters["bare_frames_per_s"] = o.BareFrames / windowS;
}

// A program start is too heavy to repeat: one run each.
void RunOnce(benchmark::State& state, int Devices, Phase P, bool All = false, bool Apart = false)
{
    for (auto _ : state) {
        const Outcome o = RunKaCan(Devices, P, All, Apart);
        if (!o.Error.isEmpty()) {
            state.SkipWithError(o.Error.toStdString().c_str());
            break;
        }
        Report(state, o, P);
    }
}

void BM_KaCanRun(benchmark::State& state) { RunOnce(state, int(state.range(0)), Phase::Run, state.range(1) != 0); }
BENCHMARK(BM_KaCanRun)
    ->ArgNames({"devices", "all"})
    ->ArgsProduct({{1, 3, 20}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_KaCanRunFramesApart(benchmark::State& state) { RunOnce(state, int(state.range(0)), Phase::Run, true, true); }
BENCHMARK(BM_KaCanRunFramesApart)->ArgName("devices")->Arg(3)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanIdle(benchmark::State& state) { RunOnce(state, 1, Phase::Idle); }
BENCHMARK(BM_KaCanIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanDeviceGone(benchmark::State& state) { RunOnce(state, 1, Phase::DeviceGone); }
BENCHMARK(BM_KaCanDeviceGone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
