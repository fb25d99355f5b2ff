// links: device_can can_peers
// The CAN link's receive path: frames through the adapter layer and its backend,
// the link's dispatcher, record assembly and the decoding of every complete
// record, as the run loop drives them. The device streams records whose values
// wander as a measurement does, with a motor frame now and then; frames per
// second. A saturated 1 Mbit/s bus carries about 8,000 frames/s.
#include "can_bench_link.h"
#include "can_device_node.h"
#include "device/tuner_state.h"
#include "peer_device_records.h"
#include <random>

namespace {

// A device's stream: 3 frames per record, a motor frame after every 20th record.
std::vector<CanBusFrame> DeviceStream(int Records)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> walk(0, 0.002);
    peer::RecordValues v = peer::StandardRecordValues();
    std::vector<CanBusFrame> out;
    for (int i = 0; i < Records; ++i) {
        v.RhoDevice.Mag = std::clamp(v.RhoDevice.Mag + walk(rng), 0.0, 1.0);
        v.RhoDevice.PhaDeg += 50 * walk(rng);
        v.PincW *= 1 + walk(rng);
        v.FreqHz += 1e6 * walk(rng);
        const peer::Frames f = peer::RecordFrames(peer::BuildCanRecord(v), 1);
        out.insert(out.end(), f.begin(), f.end());
        if (i % 20 == 19)
            out.push_back(peer::DataFrame(peer::NodeId(15, 1), {uint8_t(i), 0, 2, 0, 3, 0, 0, 0}));
    }
    return out;
}

} // namespace

static void BM_CanReceivePath(benchmark::State& state)
{
    CanBenchLink can(QStringLiteral("bench"));
    if (!can.Ok()) {
        state.SkipWithError("adapter");
        return;
    }
    FakeCanBus& bus = can.Bus;
    TZmWinCan& link = can.Link;
    ZmWin->f_cutoff = 0;

    const std::vector<CanBusFrame> stream = DeviceStream(1000);
    int64_t frames = 0, records = 0;
    double magSum = 0;
    for (auto _ : state) {
        bus.ToHost.assign(stream.begin(), stream.end());
        link.ClrRecordFlags();
        while (!bus.ToHost.empty()) {
            link.citaj_dekod();
            if (link.RecordCame()) {
                if (link.zm_complete && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res)) {
                    magSum += ZmWin->Res.Mag_m;
                    ++records;
                }
                link.ClrRecordFlags();
            }
        }
        frames += int64_t(stream.size());
    }
    benchmark::DoNotOptimize(magSum);
    state.SetItemsProcessed(frames);
    state.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanReceivePath)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunCanBenchmarks(argc, argv); }
