// links: device_can can_peers
// A 64 KiB file to the device and back over the CAN link, against the scripted
// device's disk on the in-process bus: the link's own cost of the transfer
// (blocks, echoes, acknowledges, byte sums, the file on this computer), in bytes
// per second. A real 1 Mbit/s bus carries about 8,000 frames/s, one
// acknowledged 8-byte data frame at a time: some 30 KB/s each way at best.
#include "can_bench_link.h"
#include "device/file_transfer.h"
#include "fake_bus_peer.h"
#include <QFile>
#include <QTemporaryDir>

static void BM_CanFileRoundTrip64K(benchmark::State& state)
{
    FakeClock clock(1000);
    ScopedClock guard(&clock);
    CanBenchLink can(QStringLiteral("bench-files"));
    if (!can.Ok()) {
        state.SkipWithError("adapter");
        return;
    }
    peer::CanDevicePeer peer({1});
    peer::AttachToFakeBus(peer, can.Bus, clock);

    QTemporaryDir dir;
    const QString src = dir.filePath("src.bin"), dst = dir.filePath("dst.bin");
    QByteArray data(64 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 131 + i / 977) & 0xFF);
    {
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    const QString devPath = QStringLiteral("C:\\SRV\\BENCH.BIN");
    int64_t bytes = 0;
    for (auto _ : state) {
        if (SendFileToZelto(src, devPath) != 0 || LoadFileFromZelto(devPath, dst) != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
        bytes += 2 * data.size();
        can.Bus.Written.clear();
        for (auto& n : peer.Nodes) n.Received.clear();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CanFileRoundTrip64K)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunCanBenchmarks(argc, argv); }
