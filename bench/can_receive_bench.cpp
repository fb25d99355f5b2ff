// links: device_can can_peers device_peers Qt6::Network
// The CAN link's receive path: frames through the adapter layer and its backend,
// the link's dispatcher, record assembly and the decoding of every complete
// record, as the run loop drives them; frames per second. A saturated 1 Mbit/s
// bus carries about 8,000 frames/s.
// - CanReceivePath: the in-process fake bus, the link's own cost: the device
//   streams records whose values wander as a measurement does, with a motor
//   frame now and then.
// - CanReceivePathVirtualBus: the whole road on Qt's virtual bus: the device
//   peer program in another process streams 5 devices at 1,000 records/s each
//   (15,000 frames/s; the selected one's records are decoded)
//   over virtualcan's TCP loopback into the adapter layer's QCanBusDevice on
//   this thread; wall-clock frames/s, and this process's CPU share.
#include "can_bench_link.h"
#include "can_peer_process.h"
#include "can_device_node.h"
#include "device/tuner_state.h"
#include "peer_device_records.h"
#include "process_cpu.h"
#include <QElapsedTimer>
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

static void BM_CanReceivePathVirtualBus(benchmark::State& state)
{
#ifndef CAN_DEVICE_PEER_EXE
    state.SkipWithError("built without the CAN device peer");
#else
    constexpr int Devices = 5, RecordsPerS = 1000;
    QProcess dev;
    QString url;
    const QString error = StartCanDevicePeer(
        dev, QStringLiteral(CAN_DEVICE_PEER_EXE),
        {"--nodes", "1,2,3,4,5", "--rate", QString::number(RecordsPerS), "--together", "1"}, url);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    {
        CanBenchLink can(QStringLiteral("bench-vbus"), {QStringLiteral("virtualcan"), url});
        TZmWinCan& link = can.Link;
        NulaAzDva run = 1, send = 1;
        if (!can.Ok() || link.set_run_send(run, send, 2000) != 0) {
            state.SkipWithError("the device did not start");
        } else {
            ZmWin->f_cutoff = 0;
            constexpr int FramesPerPass = 3000;
            int64_t frames = 0, records = 0;
            const qint64 pid = QCoreApplication::applicationPid();
            const double cpu0 = peer::ProcessCpuSeconds(pid);
            QElapsedTimer wall;
            wall.start();
            for (auto _ : state) {
                link.ClrRecordFlags();
                for (int n = 0; n < FramesPerPass;) {
                    if (!CanFrameCame()) continue;
                    ++n;
                    link.decod_rcvr();
                    if (link.zm_complete) {
                        if (ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res)) ++records;
                        link.ClrRecordFlags();
                    }
                }
                frames += FramesPerPass;
            }
            const double s = double(wall.nsecsElapsed()) * 1e-9;
            state.SetItemsProcessed(frames);
            state.counters["frames_per_s"] = double(frames) / s;
            state.counters["records_per_s"] = double(records) / s;
            state.counters["offered_frames_per_s"] = 3.0 * RecordsPerS * Devices;
            state.counters["cpu_pct"] = 100.0 * (peer::ProcessCpuSeconds(pid) - cpu0) / s;
            run = 0;
            send = 0;
            link.set_run_send(run, send, 2000);
        }
    }
    dev.kill();
    dev.waitForFinished(5000);
#endif
}
BENCHMARK(BM_CanReceivePathVirtualBus)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
