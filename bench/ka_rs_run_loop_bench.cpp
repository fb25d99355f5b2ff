// links: device_peers platform Qt6::Core
// The serial program's run loop against a device that streams records as fast as a
// 115200 Bd line carries them, and at 200 records/s. This process hosts the device on a pseudo-terminal
// and starts the real Ka_rs in a profile of its own; beside it a bare reader
// (bare_pty_reader: blocks in read() and takes the records out of the framing)
// reads a copy of the same stream on a second pseudo-terminal, byte for byte at
// the same moments; a third line carries it to a bare Qt reader
// (bare_qt_pty_reader: an event loop woken by the line, nothing else), the floor
// under any Qt program. While Ka_rs runs its loop, the CPU time (time on a core,
// all threads) and the wake-ups (voluntary context switches, all threads) of all
// three are read from /proc over the same window. Counters: cpu_pct and
// bare_cpu_pct (of one core) and cpu_ratio (goal: at most 2); qt_reader_cpu_pct,
// qt_reader_ratio (Ka_rs over the Qt reader) and qt_reader_wakeups_per_s;
// wakeups_per_s (Ka_rs, all threads), main_wakeups_per_s (its GUI thread),
// bare_wakeups_per_s and wakeup_ratio (goal: at most 1.5); records_per_s (what
// the loop took in), device_records_per_s (what the device sent), and
// wakeups_per_record (Ka_rs, all threads, per record the device sent).
// With monitor:1 the program publishes every record (DDE on, no wait between
// texts) to a monitor in a process of its own (dde_bench_client) that reads
// every text; the window is measured once the monitor is linked, and
// monitor_texts_per_s tells what it received.
//
// Run: build-dir/bench/ka_rs_run_loop_bench [--benchmark_repetitions=N]
// KA_RS_EXE=path in the environment runs another build of the program (to compare
// two builds); it must know --extra-port, --run-ms and --quit-save.
#include "dde_bench_clients.h"
#include "platform/ini_file.h"
#include "process_cpu.h"
#include "streaming_device.h"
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
#include <unistd.h>

namespace {

struct Mark {
    bool Set = false;
    QElapsedTimer Wall;
    double Cpu = 0, BareCpu = 0, QtCpu = 0;
    int64_t Wakes = 0, MainWakes = 0, BareWakes = 0, QtWakes = 0;
    int64_t Sent = 0;

    void Take(qint64 Pid, qint64 BarePid, qint64 QtPid)
    {
        Set = true;
        // The scheduler's nanosecond counts: a bare reader's 1 % of a core over
        // a few seconds is only a handful of the clock ticks that /proc/<pid>/stat counts.
        const peer::TaskUse ka = peer::ProcessUse(Pid), bare = peer::ProcessUse(BarePid);
        Cpu = ka.CpuS;
        Wakes = ka.Wakeups;
        MainWakes = peer::ThreadUse(Pid, Pid).Wakeups;
        BareCpu = bare.CpuS;
        BareWakes = bare.Wakeups;
        const peer::TaskUse qt = peer::ProcessUse(QtPid);
        QtCpu = qt.CpuS;
        QtWakes = qt.Wakeups;
    }
    bool Readable() const
    {
        return Cpu >= 0 && BareCpu >= 0 && QtCpu >= 0 && Wakes >= 0 && MainWakes >= 0 && BareWakes >= 0 && QtWakes >= 0;
    }
};

struct Outcome {
    QString Error;
    double WallS = 0, CpuS = 0, BareCpuS = 0, QtCpuS = 0;
    int64_t Wakes = 0, MainWakes = 0, BareWakes = 0, QtWakes = 0;
    int64_t Records = 0, Stored = 0, Sent = 0, Dropped = 0;
    int64_t MonitorTexts = 0;
};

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

Outcome RunKaRs(int RunMs, double RecordsPerSecond, bool Monitor)
{
    Outcome o;
#if !defined(KA_RS_EXE) || !defined(BARE_PTY_READER_EXE) || !defined(BARE_QT_PTY_READER_EXE)
    o.Error = QStringLiteral("built without the Ka_rs program or the bare readers");
    return o;
#else
    peer::StreamingDevice dev(RecordsPerSecond);
    if (!dev.Ok()) {
        o.Error = QStringLiteral("no pseudo-terminal");
        return o;
    }
    // A load that moves a little from record to record, as a real one does.
    dev.Noise = {0.003, 0.3, 0.002};
    // The same bytes, at the same moments, on a line of each bare reader.
    peer::PtyPeer mirror, qtMirror;
    QProcess bare, qtBare;
    if (!mirror.Ok() || !qtMirror.Ok()) {
        o.Error = QStringLiteral("no pseudo-terminals for the bare readers");
        return o;
    }
    o.Error = StartBareReader(bare, QStringLiteral(BARE_PTY_READER_EXE), mirror.SlavePath());
    if (o.Error.isEmpty()) o.Error = StartBareReader(qtBare, QStringLiteral(BARE_QT_PTY_READER_EXE), qtMirror.SlavePath());
    if (!o.Error.isEmpty()) return o;
    dev.Line().Tee = [&](const uint8_t* P, size_t N) {
        mirror.Send(P, N);
        qtMirror.Send(P, N);
    };

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data")), run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(data);
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    if (Monitor) {
        const QString folder = data + QStringLiteral("/Quarix/ZelSoft");
        QDir().mkpath(folder);
        TIniFile set(folder + QStringLiteral("/Ka_rs.ini"));
        set.WriteBool(QStringLiteral("ZeltoForm"), QStringLiteral("miDdeOn"), true);
        set.WriteInteger(QStringLiteral("ZeltoForm"), QStringLiteral("DdeWait_ms"), 0);
        if (!set.UpdateFile()) {
            o.Error = QStringLiteral("cannot write the setup file");
            return o;
        }
    }
    TBenchClients monitor;
    uint64_t textsAtStart = 0;
    // The monitor finds the program's service in the same private runtime folder.
    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    struct TRestore {
        QByteArray Value;
        ~TRestore() { Value.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", Value); }
    } restoreRuntime{ownRuntime};

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    Mark start, end;
    // The loop begins when the program starts the device; the CPU clock starts
    // there, or once the monitor is linked.
    bool streaming = false;
    const auto takeStart = [&] {
        start.Wall.start();
        start.Take(p.processId(), bare.processId(), qtBare.processId());
        start.Sent = dev.RecordsSent();
    };
    dev.OnStreaming = [&](bool On) {
        if (!On || streaming || p.processId() <= 0) return;
        streaming = true;
        if (!Monitor) takeStart();
    };
    p.start(qEnvironmentVariable("KA_RS_EXE", QStringLiteral(KA_RS_EXE)),
            {QStringLiteral("--extra-port=") + dev.SlavePath(), QStringLiteral("--run-ms=%1").arg(RunMs),
             QStringLiteral("--quit-save")});
    if (!p.waitForStarted(10000)) {
        o.Error = QStringLiteral("Ka_rs did not start: ") + p.errorString();
        return o;
    }

    std::map<QString, QString> out;
    QByteArray pending;
    QElapsedTimer since;
    since.start();
    const qint64 portDeadline = 20000, deadline = 60000 + RunMs;
    bool portSeen = false;
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        p.waitForReadyRead(1);
        pending += p.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0) continue;
            const QString key = line.left(eq);
            out.emplace(key, line.mid(eq + 1));
            if (key == QLatin1String("extra_port")) portSeen = true;
            // The loop has ended once the program counts its records.
            if (key == QLatin1String("records") && start.Set && !end.Set) {
                end.Take(p.processId(), bare.processId(), qtBare.processId());
                end.Sent = dev.RecordsSent();
                o.WallS = double(start.Wall.nsecsElapsed()) * 1e-9;
                if (Monitor) o.MonitorTexts = int64_t(monitor.Deliveries() - textsAtStart);
            }
        }
        if (Monitor && streaming && !start.Set) {
            if (!monitor.Start(1, QStringLiteral("Ka_rs"), QStringLiteral("ZeltoDdeTopic"),
                               QStringLiteral("ZeltoDdeItem"), 0,
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); })) {
                o.Error = QStringLiteral("the monitor did not link to Ka_rs");
                p.kill();
                p.waitForFinished(5000);
                break;
            }
            takeStart();
            textsAtStart = monitor.Deliveries();
        }
        if ((!portSeen && since.elapsed() > portDeadline) || since.elapsed() > deadline) {
            p.kill();
            p.waitForFinished(5000);
            break;
        }
    }
    pending += p.readAllStandardOutput();
    dev.Line().Tee = nullptr;
    for (QProcess* r : {&bare, &qtBare}) {
        r->terminate();   // our own children, by their pids
        if (!r->waitForFinished(5000)) r->kill();
    }
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().right(400);

    monitor.Stop();
    if (!o.Error.isEmpty()) return o;
    if (!portSeen) {
        o.Error = QStringLiteral("Ka_rs printed no extra_port= line: it does not take --extra-port yet") +
                  (err.isEmpty() ? QString() : QStringLiteral(" (stderr: ") + err + QLatin1Char(')'));
        return o;
    }
    if (!start.Set) {
        o.Error = QStringLiteral("Ka_rs never started the device (its start-up failed?)");
        return o;
    }
    if (!end.Set) {
        o.Error = QStringLiteral("Ka_rs printed no records= line after its run");
        return o;
    }
    if (out[QStringLiteral("close")] != QLatin1String("Saved"))
        o.Error = QStringLiteral("Ka_rs did not close with its setup saved (close=%1)").arg(out[QStringLiteral("close")]);
    if (!start.Readable() || !end.Readable()) o.Error = QStringLiteral("cannot read the CPU time or wake-ups");
    o.CpuS = end.Cpu - start.Cpu;
    o.BareCpuS = end.BareCpu - start.BareCpu;
    o.QtCpuS = end.QtCpu - start.QtCpu;
    o.QtWakes = end.QtWakes - start.QtWakes;
    o.Wakes = end.Wakes - start.Wakes;
    o.MainWakes = end.MainWakes - start.MainWakes;
    o.BareWakes = end.BareWakes - start.BareWakes;
    o.Records = out[QStringLiteral("records")].toLongLong();
    o.Stored = out[QStringLiteral("stored")].toLongLong();
    o.Sent = end.Sent - start.Sent;
    o.Dropped = dev.RecordsDropped();
    if (o.Error.isEmpty() && o.Records <= 0) o.Error = QStringLiteral("no record reached the run loop");
    return o;
#endif
}

// range(0): the run's length in ms; range(1): records per second (0: line rate);
// range(2): 1 with a monitor that reads every text.
void BM_KaRsRunLoop(benchmark::State& state)
{
    for (auto _ : state) {
        const bool monitor = state.range(2) != 0;
        const Outcome o = RunKaRs(int(state.range(0)), double(state.range(1)), monitor);
        if (!o.Error.isEmpty()) {
            state.SkipWithError(o.Error.toStdString().c_str());
            break;
        }
        state.SetIterationTime(o.WallS);
        state.counters["cpu_pct"] = 100.0 * o.CpuS / o.WallS;
        state.counters["bare_cpu_pct"] = 100.0 * o.BareCpuS / o.WallS;
        state.counters["cpu_ratio"] = o.CpuS / std::max(o.BareCpuS, 1e-6);
        state.counters["qt_reader_cpu_pct"] = 100.0 * o.QtCpuS / o.WallS;
        state.counters["qt_reader_ratio"] = o.CpuS / std::max(o.QtCpuS, 1e-6);
        state.counters["qt_reader_wakeups_per_s"] = double(o.QtWakes) / o.WallS;
        state.counters["wakeups_per_s"] = double(o.Wakes) / o.WallS;
        state.counters["main_wakeups_per_s"] = double(o.MainWakes) / o.WallS;
        state.counters["bare_wakeups_per_s"] = double(o.BareWakes) / o.WallS;
        state.counters["wakeup_ratio"] = double(o.Wakes) / double(std::max<int64_t>(o.BareWakes, 1));
        state.counters["records_per_s"] = double(o.Records) / o.WallS;
        state.counters["device_records_per_s"] = double(o.Sent) / o.WallS;
        state.counters["wakeups_per_record"] = double(o.Wakes) / double(std::max<int64_t>(o.Sent, 1));
        if (monitor) state.counters["monitor_texts_per_s"] = double(o.MonitorTexts) / o.WallS;
        state.counters["stored"] = double(o.Stored);
        state.counters["dropped"] = double(o.Dropped);
    }
}
// One run of the given length in ms; a program start is too heavy to repeat.
// At the line's rate and at the device's usual 200 records/s; at 200 records/s
// also with a monitor reading every text.
BENCHMARK(BM_KaRsRunLoop)->Args({5000, 0, 0})->Args({5000, 200, 0})->Args({5000, 200, 1})
    ->ArgNames({"ms", "rate", "monitor"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
