// links: platform
// Publications per second from one DDE server to ten subscribed clients in one
// process, over the real local sockets. Every delivered text is checked whole.
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int Clients = 10;
const QString Topic = QStringLiteral("ZeltoDdeTopic");
const QString ItemName = QStringLiteral("ZeltoDdeItem");

// About the size of the published result text: fifteen fields.
QString TextOf(int64_t n)
{
    return QStringLiteral("%1;0;2450.000;0.312;-45.2;0.298;-47.9;250.00;23.412;31.4;12.50;7.25;3.00;0;0;")
        .arg(n, 10, 10, QChar('0'));
}

struct Subscriber {
    TDdeClientConv conv;
    TDdeClientItem item;
    int64_t deliveries = 0;
    int64_t broken = 0;
    int64_t lastSeq = -1;
};

struct Rig {
    TDdeServerConv server;
    TDdeServerItem item;
    std::vector<std::unique_ptr<Subscriber>> subs;
    bool ok = false;

    Rig()
        : server(QStringLiteral("ZelDdeBench_%1").arg(QCoreApplication::applicationPid()), Topic),
          item(ItemName, &server)
    {
        item.SetText(TextOf(0));
        if (!server.Open())
            return;
        for (int i = 0; i < Clients; ++i) {
            auto s = std::make_unique<Subscriber>();
            Subscriber* p = s.get();
            s->item.SetDdeConv(&s->conv);
            s->item.SetDdeItem(ItemName);
            QObject::connect(&s->item, &TDdeClientItem::onChange, [p](const QString& t) {
                ++p->deliveries;
                const int64_t seq = t.left(10).toLongLong();
                if (t != TextOf(seq))
                    ++p->broken;
                p->lastSeq = seq;
            });
            if (!s->conv.SetLink(server.Service(), Topic) || !s->conv.OpenLink())
                return;
            subs.push_back(std::move(s));
        }
        ok = WaitAll(0);
    }

    bool WaitAll(int64_t seq)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            bool all = true;
            for (const auto& s : subs)
                all = all && s->lastSeq == seq;
            if (all)
                return true;
            if (t.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents();
        }
    }

    int64_t Deliveries() const
    {
        int64_t n = 0;
        for (const auto& s : subs)
            n += s->deliveries;
        return n;
    }
    int64_t Broken() const
    {
        int64_t n = 0;
        for (const auto& s : subs)
            n += s->broken;
        return n;
    }
};

// Each publication waits until all ten clients have it: the latency-bound rate.
void BM_DdePublishEachDelivered(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("DDE rig did not start");
        return;
    }
    const int64_t before = rig.Deliveries();
    int64_t seq = 0;
    for (auto _ : state) {
        rig.item.SetText(TextOf(++seq));
        if (!rig.WaitAll(seq)) {
            state.SkipWithError("a client missed a publication");
            return;
        }
    }
    state.SetItemsProcessed(seq);
    state.counters["deliveries/s"] = benchmark::Counter(double(rig.Deliveries() - before), benchmark::Counter::kIsRate);
    state.counters["broken"] = double(rig.Broken());
}
BENCHMARK(BM_DdePublishEachDelivered)->Unit(benchmark::kMicrosecond);

// Publications as fast as the server can make them, the event loop turned once
// after each; slow readers see the newest text only (coalescing).
void BM_DdePublishBurst(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("DDE rig did not start");
        return;
    }
    const int burst = int(state.range(0));
    const int64_t before = rig.Deliveries();
    int64_t seq = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            rig.item.SetText(TextOf(++seq));
            QCoreApplication::processEvents();
        }
        if (!rig.WaitAll(seq)) {
            state.SkipWithError("the newest text did not reach every client");
            return;
        }
    }
    const double delivered = double(rig.Deliveries() - before);
    state.SetItemsProcessed(seq);
    state.counters["deliveries/s"] = benchmark::Counter(delivered, benchmark::Counter::kIsRate);
    state.counters["delivered_share"] = seq > 0 ? delivered / (double(seq) * Clients) : 0.0;
    state.counters["broken"] = double(rig.Broken());
}
BENCHMARK(BM_DdePublishBurst)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
