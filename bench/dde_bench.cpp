// links: platform device_peers
// Publications per second from one DDE server to one or ten subscribed clients,
// each in a process of its own, over the real local sockets, beside the texts
// that really reached each client. The texts vary as a
// measurement's do; every client splits each text it gets into its fields and
// counts the ones that did not arrive whole ("broken", always 0).
// Beside the server, in the same run, a bare sender (bare_text_sender: each text
// written to as many reader processes over local sockets, each answering) gives
// the rate a text can reach every reader at all ("bare_texts/s"); "bare_ratio" is
// the slowest client's texts per second over it (goal: at least 0.8), and
// "longest_wait_ms" the longest any client went without a newer text (goal: at
// most 5 ms on a quiet machine; "bare_longest_wait_ms" beside it).
// "sender_wakeups_per_text" is how often the server's sending thread was woken
// (its voluntary context switches) per text that reached a client (goal: at
// most 1). BM_DdeStalledClientBesideReaders publishes at the rate of a run and
// adds a client that subscribes and never reads: "stalled_added_wakeups/s" is
// what that client costs the sending thread (goal: at most 20/s).
#include "bare_text_sender.h"
#include "dde_bench_clients.h"
#include "dde_thread_peer.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include "process_cpu.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Topic = QStringLiteral("ZeltoDdeTopic");
const QString ItemName = QStringLiteral("ZeltoDdeItem");
constexpr int Delim = 3;   // ";"

void Pump() { QCoreApplication::processEvents(); }

// The fifteen fields of a result text for sweep point N: a frequency sweep with
// a reflection that turns and jitters, powers, temperature and stub positions.
QString TextOf(int64_t n)
{
    const double k = double(n % 1001);
    const double jit = double((n * 2654435761u) % 1000u) / 1000.0 - 0.5;
    const double mag = 0.3 + 0.05 * std::sin(k / 60.0) + 0.002 * jit;
    const double pha = std::fmod(-180.0 + 0.36 * k + jit, 360.0);
    const QString d = QStringLiteral(";");
    QString s;
    s.reserve(120);
    s += QString::number(int(n & 0x3)) + d + QString::number(int(n % 7 == 0)) + d
        + QString::number(2400.0 + 0.1 * k, 'f', 3) + d + QString::number(mag, 'f', 3) + d
        + QString::number(pha, 'f', 1) + d + QString::number(mag * 0.95, 'f', 3) + d
        + QString::number(pha - 2.5, 'f', 1) + d + QString::number(250.0 + jit, 'g', 5) + d
        + QString::number(250.0 * mag * mag, 'g', 5) + d + QString::number(31.4 + 0.1 * jit, 'f', 1) + d
        + QString::number(12.5 + 0.01 * double(n % 500), 'f', 2) + d + QStringLiteral("7.25") + d
        + QStringLiteral("3.00") + d + QStringLiteral("0") + d + QStringLiteral("0") + d;
    return s;
}

struct Rig {
    TDdeServerConv server;
    TDdeServerItem item;
    TBenchClients clients;
    uint64_t lastHash = 0;
    bool ok = false;

    explicit Rig(int n)
        : server(QStringLiteral("ZelDdeBench_%1").arg(QCoreApplication::applicationPid()), Topic),
          item(ItemName, &server)
    {
        Publish(TextOf(0));
        ok = server.Open() && clients.Start(n, server.Service(), Topic, ItemName, Delim, Pump)
            && WaitAll();
    }
    void Publish(const QString& text)
    {
        item.SetText(text);
        lastHash = BenchTextHash(text);
    }
    // The newest text has reached every client.
    bool WaitAll() { return TBenchClients::WaitUntil([&] { return clients.AllHave(lastHash); }, Pump, 10000); }
    // Times the server's sending thread has been woken so far; -1 when not known.
    int64_t SenderWakeups() const
    {
        const qint64 pid = QCoreApplication::applicationPid();
        const qint64 tid = peer::ThreadNamed(pid, "DDE sender");
        return tid > 0 ? peer::ThreadUse(pid, tid).Wakeups : -1;
    }
    uint64_t Deliveries() const
    {
        uint64_t n = 0;
        for (uint64_t d : clients.DeliveriesPerClient())
            n += d;
        return n;
    }
};

// The sending thread's wake-ups per text that reached a client, from counts
// taken before and after.
void ReportSenderWakeups(benchmark::State& state, int64_t wakeups, uint64_t deliveries)
{
    if (wakeups < 0) {
        state.SkipWithError("the sending thread's wake-ups cannot be read");
        return;
    }
    state.counters["sender_wakeups_per_text"] = deliveries > 0 ? double(wakeups) / double(deliveries) : 0.0;
}

// Publications made, beside the texts each client really received: the fewest
// and the most any one client got (per second), and the share of the
// publications that the slowest client saw. A publication a client never got
// is counted only on the "published" side.
void Report(benchmark::State& state, const Rig& rig, int64_t published, const std::vector<uint64_t>& before,
            double WallS)
{
    const std::vector<uint64_t> now = rig.clients.DeliveriesPerClient();
    uint64_t least = UINT64_MAX, most = 0;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
        least = std::min(least, now[i] - before[i]);
        most = std::max(most, now[i] - before[i]);
    }
    if (now.empty()) least = 0;
    state.SetItemsProcessed(published);
    state.counters["published/s"] = benchmark::Counter(double(published), benchmark::Counter::kIsRate);
    state.counters["received_per_client_min/s"] = benchmark::Counter(double(least), benchmark::Counter::kIsRate);
    state.counters["received_per_client_max/s"] = benchmark::Counter(double(most), benchmark::Counter::kIsRate);
    state.counters["slowest_client_share"] = published > 0 ? double(least) / double(published) : 0.0;
    state.counters["broken"] = double(rig.clients.Broken());
    state.counters["longest_wait_ms"] = double(rig.clients.LongestGapNs()) / 1e6;
    ReportBareSender(state, rig.clients.Count(), WallS > 0 ? double(least) / WallS : 0.0);
}

// Each publication waits until every client has it: the round-trip-bound rate.
void BM_DdePublishEachDelivered(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    if (!rig.ok) {
        state.SkipWithError("DDE rig did not start");
        return;
    }
    const std::vector<uint64_t> before = rig.clients.DeliveriesPerClient();
    const int64_t wakeupsBefore = rig.SenderWakeups();
    const uint64_t deliveriesBefore = rig.Deliveries();
    rig.clients.RestartGaps();
    QElapsedTimer wall;
    wall.start();
    int64_t seq = 0;
    for (auto _ : state) {
        rig.Publish(TextOf(++seq));
        if (!rig.WaitAll()) {
            state.SkipWithError("a client missed a publication");
            return;
        }
    }
    const double wallS = double(wall.nsecsElapsed()) * 1e-9;
    ReportSenderWakeups(state, rig.SenderWakeups() - wakeupsBefore, rig.Deliveries() - deliveriesBefore);
    Report(state, rig, seq, before, wallS);
}
BENCHMARK(BM_DdePublishEachDelivered)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Publications as fast as the server makes them, the event loop turned once
// after each, as the run loop does; a client that has not read yet gets the
// newest text when it has. Each iteration ends when the last text of the burst
// has reached every client.
void BM_DdePublishBurst(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    if (!rig.ok) {
        state.SkipWithError("DDE rig did not start");
        return;
    }
    const int burst = int(state.range(1));
    const std::vector<uint64_t> before = rig.clients.DeliveriesPerClient();
    const int64_t wakeupsBefore = rig.SenderWakeups();
    const uint64_t deliveriesBefore = rig.Deliveries();
    rig.clients.RestartGaps();
    QElapsedTimer wall;
    wall.start();
    int64_t seq = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            rig.Publish(TextOf(++seq));
            Pump();
        }
        if (!rig.WaitAll()) {
            state.SkipWithError("the newest text did not reach every client");
            return;
        }
    }
    const double wallS = double(wall.nsecsElapsed()) * 1e-9;
    ReportSenderWakeups(state, rig.SenderWakeups() - wakeupsBefore, rig.Deliveries() - deliveriesBefore);
    Report(state, rig, seq, before, wallS);
}
BENCHMARK(BM_DdePublishBurst)->Args({10, 1000})->Args({10, 10000})->Args({1, 10000})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// What the sending thread does in a stretch of PerS publications a second,
// paced as a run publishes, the event loop turned between them.
struct TPacedStretch {
    int64_t Wakeups = 0;
    uint64_t Deliveries = 0;
    double Seconds = 0;
};

TPacedStretch PublishPaced(Rig& rig, int64_t& seq, int perS, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / perS);
    TPacedStretch r;
    const int64_t wakeups = rig.SenderWakeups();
    const uint64_t deliveries = rig.Deliveries();
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        rig.Publish(TextOf(++seq));
        Pump();
        next += period;
        std::this_thread::sleep_until(next);
    }
    r.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rig.WaitAll();
    r.Wakeups = rig.SenderWakeups() - wakeups;
    r.Deliveries = rig.Deliveries() - deliveries;
    return r;
}

// Readers at 200 publications a second, first alone, then with a client beside
// them that subscribes and never reads: the wake-ups of the sending thread per
// second in each stretch, and what the stalled client added.
void BM_DdeStalledClientBesideReaders(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    if (!rig.ok || rig.SenderWakeups() < 0) {
        state.SkipWithError("DDE rig did not start");
        return;
    }
    constexpr int PerS = 200;
    constexpr double Seconds = 3.0;
    int64_t seq = 0;
    for (auto _ : state) {
        const TPacedStretch alone = PublishPaced(rig, seq, PerS, Seconds);
        // A client that subscribes and then never reads.
        TDdeThreadPeer stalled({.ReadsNothing = true});
        if (!stalled.Start(rig.server.SocketPath(), ItemName)
            || !TBenchClients::WaitUntil([&] { return rig.server.SubscriberCount() == rig.clients.Count() + 1; },
                                         Pump, 10000)) {
            state.SkipWithError("the stalled client did not subscribe");
            return;
        }
        const TPacedStretch beside = PublishPaced(rig, seq, PerS, Seconds);
        const double aloneRate = double(alone.Wakeups) / alone.Seconds;
        const double besideRate = double(beside.Wakeups) / beside.Seconds;
        state.counters["readers_only_wakeups/s"] = aloneRate;
        state.counters["with_stalled_wakeups/s"] = besideRate;
        state.counters["stalled_added_wakeups/s"] = besideRate - aloneRate;
        state.counters["sender_wakeups_per_text"] =
            alone.Deliveries > 0 ? double(alone.Wakeups) / double(alone.Deliveries) : 0.0;
        state.counters["texts_per_reader/s"] =
            double(beside.Deliveries) / double(rig.clients.Count()) / beside.Seconds;
    }
}
BENCHMARK(BM_DdeStalledClientBesideReaders)->Arg(1)->Arg(10)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
