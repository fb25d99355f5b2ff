// links: device_can can_peers serial device_peers
// A 64 KiB file to the device and back, against the scripted device's disk: the
// link's own cost of the transfer (blocks, echoes, acknowledges, byte sums, the
// file on this computer), in bytes per second, beside what the real line
// carries at best ("line_limit_B/s").
// - CAN, on the in-process bus: a real 1 Mbit/s bus carries about 8,000
//   frames/s, one acknowledged 8-byte data frame at a time: some 30 KB/s each
//   way at best.
// - Serial, on a pseudo-terminal (which does not pace the bytes): a real line
//   at 115,200 Bd carries 10 bits a byte, about 11 KB/s before the framing's
//   escapes.
#include "can_bench_link.h"
#include "device/file_transfer.h"
#include "fake_bus_peer.h"
#include "serial_bench_link.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// The file sent and loaded back, and where each copy goes.
struct RoundTripFiles {
    RoundTripFiles()
    {
        for (int i = 0; i < Data.size(); ++i) Data[i] = char((i * 131 + i / 977) & 0xFF);
        QFile f(Src);
        ok_ = f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
    }
    bool Ok() const { return ok_ && Dir.isValid(); }

    QTemporaryDir Dir;
    QByteArray Data = QByteArray(64 * 1024, '\0');
    const QString Src = Dir.filePath("src.bin");
    const QString Dst = Dir.filePath("dst.bin");
    const QString DevPath = QStringLiteral("C:\\SRV\\BENCH.BIN");

private:
    bool ok_ = false;
};

// Round trips over the current link until the state is done. ClearLogs runs
// after each one, so that what the peer keeps does not grow.
void RunRoundTrips(benchmark::State& state, double LineLimit, const std::function<void()>& ClearLogs)
{
    RoundTripFiles files;
    if (!files.Ok()) {
        state.SkipWithError("local file");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        if (SendFileToZelto(files.Src, files.DevPath) != 0 || LoadFileFromZelto(files.DevPath, files.Dst) != 0) {
            state.SkipWithError("transfer failed");
            return;
        }
        bytes += 2 * files.Data.size();
        ClearLogs();
    }
    QFile back(files.Dst);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != files.Data) {
        state.SkipWithError("the file came back different");
        return;
    }
    state.SetBytesProcessed(bytes);
    state.counters["line_limit_B/s"] = LineLimit;
}

void BM_CanFileRoundTrip64K(benchmark::State& state)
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
    state.SetLabel("1 Mbit/s bus: about 30 KB/s");
    RunRoundTrips(state, 30000, [&] {
        can.Bus.Written.clear();
        for (auto& n : peer.Nodes) n.Received.clear();
    });
}
BENCHMARK(BM_CanFileRoundTrip64K)->Unit(benchmark::kMillisecond);

void BM_SerialFileRoundTrip64K(benchmark::State& state)
{
    FakeClock clock(5000);
    ScopedClock guard(&clock);
    SerialBenchLink serial(clock);
    if (!serial.Ok()) {
        state.SkipWithError("pseudo-terminal line");
        return;
    }
    state.SetLabel("115,200 Bd line: about 11 KB/s");
    RunRoundTrips(state, 11520, [&] { serial.ClearLogs(); });
}
BENCHMARK(BM_SerialFileRoundTrip64K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunCanBenchmarks(argc, argv); }
