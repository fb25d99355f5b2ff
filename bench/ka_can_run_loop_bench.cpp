// links: device_peers Qt6::Core Qt6::Network
// The CAN program against devices on Qt's virtual CAN bus: this process starts the
// device peer program (1, 3 or 20 nodes streaming 200 records/s each while the PC
// runs one of them) and the real Ka_can in a profile of its own, so that every
// frame goes through virtualcan's TCP loopback, the adapter layer's driver thread
// and QCanBusDevice. Ka_can's CPU time (user + system, all threads) is read from
// /proc and set against the wall time of a phase:
// - Run/N: while the run loop takes the selected device's records (N devices on
//   the bus). Goals: under 5 % of a core with 3 devices, under 15 % with 20.
// - Idle: after the start-up, no run. Goal: under 1 %.
// - DeviceGone: a run whose device has gone (the peer, and with it the bus's
//   server, ended). Goal: under 1 %.
// Counters: cpu_pct (of one core), gui_pct and driver_pct (the GUI thread's and
// the CAN driver thread's parts of it), records_per_s (what the loop took in),
// startup_s (start of the program to the end of its start-up).
// The peer writes the three frames of a node's record in one write, back to back
// as the device puts them on the bus; the nodes' records are written one after
// another, and all nodes' records fall due at the same moments (every 5 ms).
// RunFramesApart/N: the same with every frame a write of its own.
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
#include <map>

namespace {

enum class Phase { Run, Idle, DeviceGone };

struct Outcome {
    QString Error;
    double WallS = 0, CpuS = 0, StartupS = 0;
    double GuiS = -1, DriverS = -1;   // -1: not read
    int64_t Records = 0;
};

bool WriteText(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size();
}

Outcome RunKaCan(int Devices, Phase P, bool FramesApart = false)
{
    Outcome o;
#if !defined(KA_CAN_EXE) || !defined(CAN_DEVICE_PEER_EXE)
    o.Error = QStringLiteral("built without Ka_can or the CAN device peer");
    return o;
#else
    QStringList nodes;
    for (int a = 1; a <= Devices; ++a) nodes << QString::number(a);

    QProcess dev;
    QString url;
    o.Error = StartCanDevicePeer(dev, QStringLiteral(CAN_DEVICE_PEER_EXE),
                                 {"--nodes", nodes.join(','), "--rate", "200", "--together", "1", "--apart",
                                  FramesApart ? "1" : "0"},
                                 url);
    if (!o.Error.isEmpty()) return o;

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

    QProcess ka;
    ka.setProcessEnvironment(env);
    QStringList args{"--quit-save"};
    if (P == Phase::Idle) args << "--idle-ms=5000";
    else args << QStringLiteral("--run-ms=%1").arg(P == Phase::Run ? 5000 : 7000);
    QElapsedTimer since;
    since.start();
    ka.start(QStringLiteral(KA_CAN_EXE), args);
    if (!ka.waitForStarted(10000)) {
        o.Error = QStringLiteral("Ka_can did not start");
        return o;
    }
    // Where the measured phase begins and ends: a little after its start line
    // (the run's start commands are not the loop), up to its end line.
    const QString startLine = P == Phase::Idle ? "idle" : "run", endLine = P == Phase::Idle ? "idle" : "records";
    const qint64 settleMs = P == Phase::DeviceGone ? 2500 : 500;
    QElapsedTimer phase, wall;
    bool started = false, measuring = false, done = false, killed = false;
    double cpu0 = 0, gui0 = 0, driver0 = 0;
    qint64 driverTid = 0;
    QByteArray pending;
    std::map<QString, QString> out;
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
            if (key == endLine && (P != Phase::Idle || value == "done") && measuring && !done) {
                done = true;
                o.CpuS = peer::ProcessCpuSeconds(ka.processId()) - cpu0;
                if (gui0 >= 0) o.GuiS = peer::ThreadCpuSeconds(ka.processId(), ka.processId()) - gui0;
                if (driverTid && driver0 >= 0) o.DriverS = peer::ThreadCpuSeconds(ka.processId(), driverTid) - driver0;
                o.WallS = double(wall.nsecsElapsed()) * 1e-9;
            }
        }
        if (started && P == Phase::DeviceGone && !killed && phase.elapsed() > 1500) {
            killed = true;
            dev.kill();
            dev.waitForFinished(5000);
        }
        if (started && !measuring && phase.elapsed() > settleMs) {
            measuring = true;
            cpu0 = peer::ProcessCpuSeconds(ka.processId());
            gui0 = peer::ThreadCpuSeconds(ka.processId(), ka.processId());
            driverTid = peer::ThreadNamed(ka.processId(), "CAN driver");
            if (driverTid) driver0 = peer::ThreadCpuSeconds(ka.processId(), driverTid);
            wall.start();
        }
    }
    if (ka.state() != QProcess::NotRunning) {
        ka.kill();
        ka.waitForFinished(5000);
    }
    if (dev.state() != QProcess::NotRunning) {
        dev.kill();
        dev.waitForFinished(5000);
    }
    if (out["startup"] != "done") o.Error = QStringLiteral("the start-up did not finish: ") + out["message"];
    else if (!done) o.Error = QStringLiteral("the phase did not end");
    else if (cpu0 < 0 || o.CpuS < 0) o.Error = QStringLiteral("cannot read the CPU time of Ka_can");
    else if (out["close"] != "Saved") o.Error = QStringLiteral("Ka_can did not close with its setup saved");
    o.Records = out["records"].toLongLong();
    if (o.Error.isEmpty() && P == Phase::Run && o.Records <= 0) o.Error = QStringLiteral("no record reached the loop");
    return o;
#endif
}

void Report(benchmark::State& state, const Outcome& o)
{
    state.SetIterationTime(o.WallS);
    state.counters["cpu_pct"] = 100.0 * o.CpuS / o.WallS;
    if (o.GuiS >= 0) state.counters["gui_pct"] = 100.0 * o.GuiS / o.WallS;
    if (o.DriverS >= 0) state.counters["driver_pct"] = 100.0 * o.DriverS / o.WallS;
    state.counters["startup_s"] = o.StartupS;
    state.counters["records_per_s"] = double(o.Records) / 5.0;
}

// A program start is too heavy to repeat: one run each.
void RunOnce(benchmark::State& state, int Devices, Phase P, bool Apart = false)
{
    for (auto _ : state) {
        const Outcome o = RunKaCan(Devices, P, Apart);
        if (!o.Error.isEmpty()) {
            state.SkipWithError(o.Error.toStdString().c_str());
            break;
        }
        Report(state, o);
    }
}

void BM_KaCanRun(benchmark::State& state) { RunOnce(state, int(state.range(0)), Phase::Run); }
BENCHMARK(BM_KaCanRun)->ArgName("devices")->Arg(1)->Arg(3)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanRunFramesApart(benchmark::State& state) { RunOnce(state, int(state.range(0)), Phase::Run, true); }
BENCHMARK(BM_KaCanRunFramesApart)->ArgName("devices")->Arg(3)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanIdle(benchmark::State& state) { RunOnce(state, 1, Phase::Idle); }
BENCHMARK(BM_KaCanIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KaCanDeviceGone(benchmark::State& state) { RunOnce(state, 1, Phase::DeviceGone); }
BENCHMARK(BM_KaCanDeviceGone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
