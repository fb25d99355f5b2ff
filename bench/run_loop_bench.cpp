// links: app serial device_peers plots device common platform test_clocks scripted_prompts
// The whole measurement run loop as a user has it: a device streams records over
// a pseudo-terminal in the serial framing (as fast as the program takes them in),
// every record is received, unescaped, checked, decoded, published to the DDE
// item, stored in the sweep and drawn incrementally, moving markers included, in
// four display windows (Mag, Z-Smith, Phase, Power). The records differ as a
// measurement's do (a noisy circle of reflections over a frequency sweep), so
// every window draws real segments; the published texts go to monitor-like
// clients in processes of their own (second argument: how many), and a run
// counts as done when its last text has reached every one of them. Reports
// records per second end to end, the texts the slowest client received and the
// longest any client waited for a newer text during a run (goal: at most 5 ms
// on a quiet machine), beside the longest the run itself went between two
// publications. Beside them, in the same run, a bare sender
// (bare_text_sender: each text written to as many reader processes over local
// sockets, each answering) gives the rate a text can reach every reader at all
// ("bare_texts/s"); "bare_ratio" is the slowest client's texts per second over
// it (goal: at least 0.8).
#include "app/dde_publisher.h"
#include "bare_text_sender.h"
#include "dde_bench_clients.h"
#include "app/display_feeder.h"
#include "app/run_loop.h"
#include "app/run_loop_pump.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "peer_device_records.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include "serial_bench_link.h"
#include <QApplication>
#include <QElapsedTimer>
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Record frames of one device sweep after another: 2400 to 2500 MHz, the
// reflection on a circle with noise, power and temperature wandering.
std::vector<peer::Bytes> MeasuredFrames(int N)
{
    std::mt19937 rng(20240611u);   // fixed: every run sends the same records
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<peer::Bytes> v;
    v.reserve(size_t(N));
    peer::RecordValues r = peer::StandardRecordValues();
    r.Motor.reset();
    r.PrflW.reset();
    for (int i = 0; i < N; ++i) {
        const int k = i % 1001;
        const double a = 2.0 * M_PI * k / 1001.0;
        const double re = 0.2 + 0.45 * std::cos(a) + 0.004 * noise(rng);
        const double im = -0.1 + 0.45 * std::sin(a) + 0.004 * noise(rng);
        r.RhoDevice = {std::hypot(re, im), std::atan2(im, re) * 180.0 / M_PI};
        r.RhoLoad = {0.9 * std::hypot(re, im), std::atan2(im, re) * 180.0 / M_PI - 20.0};
        r.FreqHz = 2400e6 + 0.1e6 * k;
        r.PincW = 250.0 * (1.0 + 0.01 * noise(rng));
        r.TempC = 31.0 + 0.2 * noise(rng);
        v.push_back(peer::RecordFrame(peer::BuildSerialRecord(r)));
    }
    return v;
}

// The frames in one buffer; Starts gets where each begins, plus the end.
peer::Bytes Concatenated(const std::vector<peer::Bytes>& Frames, std::vector<size_t>& Starts)
{
    peer::Bytes all;
    Starts.clear();
    for (const peer::Bytes& f : Frames) {
        Starts.push_back(all.size());
        all.insert(all.end(), f.begin(), f.end());
    }
    Starts.push_back(all.size());
    return all;
}

struct BenchHost : TRunLoopHost {
    TRunLoop* loop = nullptr;
    TDdePublisher* dde = nullptr;
    std::function<void()> beforePump;
    int64_t want = 0, shown = 0;
    int32_t preTrg = 0;

    bool FinishSweepChecked() const override { return false; }
    bool SingleShotDown() const override { return false; }
    bool SuspendOnLow() const override { return false; }
    int32_t& PreTrigger() override { return preTrg; }
    TDdePublisher* Dde() override { return dde; }
    // The main window's pump, with the device's stream kept up before it.
    void PumpMessages() override
    {
        if (beforePump) beforePump();
        PumpRunMessages();
        if (!loop) return;
        // The clients' waits are measured inside the run, from well after its start.
        if (!gapsRestarted && loop->Stats().Records >= GapFrom && onGapStart) {
            gapsRestarted = true;
            onGapStart();
        }
        if (ZmWin && loop->Stats().Records >= want) loop->KonciSweep();
    }
    static constexpr int64_t GapFrom = 1000;
    bool gapsRestarted = false;
    std::function<void()> onGapStart;
    void SetPanel(int, const QString&) override {}
    void ClearStatusBar() override {}
    void SetProgressMax(int32_t) override {}
    void SetProgress(int32_t, bool) override {}
    void SetRunHint(const QString&) override {}
    void SetRunButtonDown(bool) override {}
    void EnableForRun(bool) override {}
    void RunStarting() override {}
    void RunEnded() override {}
    void RefreshDeviceList() override {}
    bool ReceptionSuspended() override { return false; }
    void PumpUntilNextEvent(int32_t) override {}   // reception is never held here
    void BeforeStart() override {}
    // Called right after each record is published: the longest the run went
    // between two publications, which no sending can make up for.
    void ShowResults(const TZresults&) override
    {
        ++shown;
        if (!gapsRestarted) return;
        if (sincePublished.isValid()) longestPublishGapNs = std::max(longestPublishGapNs, sincePublished.nsecsElapsed());
        sincePublished.start();
    }
    QElapsedTimer sincePublished;
    qint64 longestPublishGapNs = 0;
    void ShowMotorData() override {}
    void LogRecord(const TZresults&) override {}
};

struct Bench {
    ScriptedPrompts prompts;
    ScopedPrompts promptGuard{&prompts};
    RunningClock unanswered;   // not installed: only a message the device leaves unanswered jumps it
    SerialBenchLink line{unanswered};
    // The frames one after another, and where each begins: the stream is sent in
    // slices of whole frames, without building a batch each time.
    std::vector<size_t> frameStart;   // declared first: the stream fills it
    const peer::Bytes stream = Concatenated(MeasuredFrames(4004), frameStart);
    size_t next = 0;
    TDdePublisher dde{QStringLiteral("KaRsBench_%1").arg(QCoreApplication::applicationPid())};
    TBenchClients clients;
    std::vector<std::unique_ptr<TGDisplForm>> forms;
    TDisplayFeeder feeder;
    BenchHost host;
    TRunLoop loop{host, feeder};
    bool ok = false;

    // Keeps the line full while the device is started and sending, as a device
    // measuring on its own fills it faster than a loaded program reads: the
    // peer's own queue is never let run dry, and the peer hands it to the line
    // as the line takes it.
    void Stream()
    {
        if (line.Script.Run != 1) return;
        constexpr size_t Keep = 8192;
        if (line.Device.Queued() >= Keep) return;
        // Whole frames from the next one on, at least Keep / 2 bytes (or up to the
        // end of the stream, which starts over with its first frame).
        const size_t from = frameStart[next];
        size_t to = next;
        while (to < frameStart.size() - 1 && frameStart[to] - from < Keep / 2) ++to;
        line.Device.Send(stream.data() + from, frameStart[to] - from);
        next = to == frameStart.size() - 1 ? 0 : to;
    }

    explicit Bench(int nClients)
    {
        if (!line.Ok()) return;
        const peer::PeerDeviceRecords r = peer::StandardDeviceRecords();
        line.Script.Records[63] = r.FixPar;
        line.Script.Records[64] = r.VarPar;
        line.Script.Records[65] = r.TunSendPar;
        line.Script.Records[5] = r.DaqInfo;
        line.Script.Records[73] = r.AutoTun;
        dde.Open();
        dde.SetDdeWait_ms(0);  // every record, the heaviest setting
        dde.SetDdeOn(true);
        host.dde = &dde;
        host.loop = &loop;
        host.beforePump = [this] { Stream(); };
        host.onGapStart = [this] { clients.RestartGaps(); };
        // The device answers as the bench link's does, and starts its stream with
        // the answer to the start command, as a device does.
        line.Device.SetScript([this](const peer::Message& m, peer::PtyPeer& p) {
            const peer::Bytes a = line.Script.Answer(m);
            if (!a.empty()) p.Send(a);
            Stream();
        });
        InitRasterDepot(DefaultRasterDepot());
        for (TDispInterv t : {TDispInterv(0), TDispInterv(5), TDispInterv(3), TDispInterv(10)}) {
            NewDisplayType = t;
            forms.push_back(std::make_unique<TGDisplForm>(nullptr, nullptr));
            forms.back()->resize(600, 450);
            forms.back()->show();
        }
        feeder.Windows = [this] {
            QList<TGDisplForm*> l;
            for (auto& f : forms) l << f.get();
            return l;
        };
        for (auto& f : forms) f->AssignData(ZmWin->LastSwp.get());
        ok = nClients == 0
            || clients.Start(nClients, dde.ZeltoDdeTopic.Service(), DdeTopicName, DdeItemName, dde.DdeDelim(),
                             [] { QCoreApplication::processEvents(); });
    }
    ~Bench()
    {
        clients.Stop();
        forms.clear();
    }
};

void BM_RunLoopSerialCw(benchmark::State& state)
{
    Bench b(int(state.range(1)));
    if (!b.ok) {
        state.SkipWithError("the line or the DDE clients did not start");
        return;
    }
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->PtsPerSwp = 1001;
    ZmWin->LastSwp->SetNwanted(1001);
    int64_t records = 0;
    uint64_t longestGap = 0;
    const std::vector<uint64_t> before = b.clients.DeliveriesPerClient();
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        b.host.want = state.range(0);
        b.host.gapsRestarted = false;
        b.host.sincePublished.invalidate();
        b.loop.miSweepClick();
        b.line.ClearLogs();
        records += b.loop.Stats().Records;
        if (b.loop.Stats().Records < b.host.want || b.loop.Stats().Timeouts > 0) {
            const std::string why = QStringLiteral("the run received %1 records, %2 time-outs")
                                        .arg(b.loop.Stats().Records).arg(b.loop.Stats().Timeouts).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        const uint64_t last = BenchTextHash(b.dde.DdeStr());
        if (!TBenchClients::WaitUntil([&] { return b.clients.AllHave(last); },
                                      [] { QCoreApplication::processEvents(); }, 10000)) {
            state.SkipWithError("the last text did not reach every DDE client");
            break;
        }
        longestGap = std::max(longestGap, b.clients.LongestGapNs());
    }
    state.SetItemsProcessed(records);
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    if (b.clients.Count() > 0) {
        const std::vector<uint64_t> now = b.clients.DeliveriesPerClient();
        uint64_t least = UINT64_MAX;
        for (size_t i = 0; i < now.size(); ++i) least = std::min(least, now[i] - before[i]);
        // At least 1000/s: a client gets the newest text at least every millisecond.
        state.counters["slowest_client_texts/s"] = benchmark::Counter(double(least), benchmark::Counter::kIsRate);
        state.counters["broken"] = double(b.clients.Broken());
        // At most 1 ms: the longest any client went without a newer text during a run.
        state.counters["longest_wait_ms"] = double(longestGap) / 1e6;
        // The longest the run loop itself went without publishing (a repaint of
        // the windows, a pass for events): the part of the wait above that
        // lies before the server.
        state.counters["longest_publish_gap_ms"] = double(b.host.longestPublishGapNs) / 1e6;
        const double perS = double(least) / (double(wall.nsecsElapsed()) * 1e-9);
        ReportBareSender(state, b.clients.Count(), perS);
    }
}
BENCHMARK(BM_RunLoopSerialCw)->ArgNames({"records", "clients"})->Args({20000, 0})->Args({20000, 1})
    ->Args({20000, 10})->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv, true); }
