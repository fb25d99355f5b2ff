// links: platform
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
#include "bare_text_sender.h"
#include "dde_bench_clients.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <cmath>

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
};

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
    Report(state, rig, seq, before, double(wall.nsecsElapsed()) * 1e-9);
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
    Report(state, rig, seq, before, double(wall.nsecsElapsed()) * 1e-9);
}
BENCHMARK(BM_DdePublishBurst)->Args({10, 1000})->Args({10, 10000})->Args({1, 10000})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
