// links: device_can can_peers serial device_peers test_clocks Qt6::Network
// A 64 KiB file to the device and back, against the scripted device's disk, in
// wall-clock bytes per second, beside what the line carries at best
// ("line_limit_B/s") and as a share of it ("line_ratio").
// - CAN, at the 500 kbit/s the link opens, on Qt's virtual bus through the real
//   adapter layer on this thread, the device peer program at the other
//   end pacing the bus at 500 kbit/s: one acknowledged 8-byte data frame at a
//   time, 111 + 47 bits on the bus (no stuffing), about 25.3 KB/s each way at best.
// - Serial, on a pseudo-terminal that the device end paces as a line at
//   115,200 Bd in both directions (10 bits a byte: 11,520 B/s each way at best,
//   before the framing's escapes), on the real clock; "line_ratio" is the share
//   of 11,520 B/s that the file moved at.
#include "can_bench_link.h"
#include "can_peer_process.h"
#include "device/file_transfer.h"
#include "serial_bench_link.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        const int32_t sent = SendFileToZelto(files.Src, files.DevPath);
        const int32_t loaded = sent == 0 ? LoadFileFromZelto(files.DevPath, files.Dst) : -1;
        if (sent != 0 || loaded != 0) {
            const std::string why = "transfer failed: send " + std::to_string(sent) + ", load " + std::to_string(loaded);
            state.SkipWithError(why.c_str());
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
    const double perS = double(bytes) / (double(wall.nsecsElapsed()) * 1e-9);
    state.SetBytesProcessed(bytes);
    state.counters["wall_B/s"] = perS;
    state.counters["line_limit_B/s"] = LineLimit;
    state.counters["line_ratio"] = perS / LineLimit;
}

void BM_CanFileRoundTrip64K(benchmark::State& state)
{
#ifndef CAN_DEVICE_PEER_EXE
    state.SkipWithError("built without the CAN device peer");
#else
    constexpr int BitRate = 500000;
    static_assert(CanSpeeds[CanBenchLink::SpeedIndex] * 1000 == BitRate);
    QProcess dev;
    QString url;
    const QString error = StartCanDevicePeer(dev, QStringLiteral(CAN_DEVICE_PEER_EXE),
                                             {"--nodes", "1", "--pace", QString::number(BitRate)}, url);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    {
        CanBenchLink can(QStringLiteral("bench-files"), {QStringLiteral("virtualcan"), url});
        if (!can.Ok()) {
            state.SkipWithError("adapter");
        } else {
            state.SetLabel("500 kbit/s bus, paced: about 25.3 KB/s each way");
            // Per 8 data bytes a data frame of 111 bits and an acknowledge of 47.
            RunRoundTrips(state, 8.0 * BitRate / (111 + 47), [] {});
        }
    }
    dev.kill();
    dev.waitForFinished(5000);
#endif
}
BENCHMARK(BM_CanFileRoundTrip64K)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SerialFileRoundTrip64K(benchmark::State& state)
{
    RunningClock clock(5000);
    ScopedClock guard(&clock);
    SerialBenchLink serial(clock);
    if (!serial.Ok()) {
        state.SkipWithError("pseudo-terminal line");
        return;
    }
    constexpr int BytesPerSecond = 115200 / 10;   // a start bit, 8 data bits, a stop bit
    serial.Device.SetPace(BytesPerSecond);
    state.SetLabel("115,200 Bd line (pseudo-terminal paced both ways): 11,520 B/s");
    RunRoundTrips(state, BytesPerSecond, [&] { serial.ClearLogs(); });
}
BENCHMARK(BM_SerialFileRoundTrip64K)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
