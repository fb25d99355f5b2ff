// links: device_can can_peers
// A 64 KiB file to the device and back over the CAN link, against the scripted
// device's disk on the in-process bus: the link's own cost of the transfer
// (blocks, echoes, acknowledges, byte sums, the file on this computer), in bytes
// per second. A real 1 Mbit/s bus carries about 8,000 frames/s, one
// acknowledged 8-byte data frame at a time: some 30 KB/s each way at best.
#include "device/can/can_link.h"
#include "device/device_object.h"
#include "device/file_transfer.h"
#include "fake_bus_peer.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {
void Quiet(const QString&) {}
} // namespace

static void BM_CanFileRoundTrip64K(benchmark::State& state)
{
    SetCanNoticeSink(&Quiet);
    FakeCanBus bus(QStringLiteral("bench-files"));
    FakeClock clock(1000);
    ScopedClock guard(&clock);
    SetCanBusTarget(chwPcanUsb, bus.Target());
    CanHW = chwPcanUsb;
    QString msg;
    if (!OpenCanAdapter(msg) || InitCanSpeed(5) != 0) {
        state.SkipWithError("adapter");
        return;
    }
    InitDeviceObject(TBuildProfile{TBuildProfile::Can, false});
    peer::CanDevicePeer peer({1});
    peer::AttachToFakeBus(peer, bus, clock);
    TZmWinCan link;
    TZeltoItem dev;
    dev.Addr = 1;
    link.VerudAVEList = {dev};
    link.SetZmIndex(1);
    SetCurrentLink(&link);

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
        bus.Written.clear();
        for (auto& n : peer.Nodes) n.Received.clear();
    }
    state.SetBytesProcessed(bytes);
    SetCurrentLink(nullptr);
    FreeDeviceObject();
    FreeCanApi();
    Pcan_Uninitialize(PcanChannel);
}
BENCHMARK(BM_CanFileRoundTrip64K)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
