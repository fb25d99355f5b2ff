// The CAN device peer as a program of its own, on a Qt CAN bus (the virtual bus
// on loopback in the tests): one or more device nodes that answer the PC and
// stream records while started and sending; node k measures at 2450 + k - 1 MHz.
//   can_device_peer --bus tcp://127.0.0.1:PORT/can0 [--plugin virtualcan]
//                   [--nodes 1,2] [--rate RECORDS_PER_S] [--together 1]
//                   [--pace BITS_PER_S] [--apart 1] [--log FILE] [--late-ms MS]
//                   [--vary 1]
// With --together 1 every node streams while one of them is started and sending.
// With --pace the bus is paced at that bit rate (the virtual bus has none): a frame
// of the PC is taken, and a frame of the device delivered, only when it would have
// passed on a real bus of that speed, both sharing the one bus.
// Unpaced, the frames one node sends in a row (the three frames of a record) go
// out in one write, back to back; the nodes' records are written apart. With
// --apart 1 every frame is a write of its own, as an adapter may hand over each.
// With --log every frame of the PC is written to FILE as it is taken, one line
// each: the identifier and the data bytes in decimal ("216 2 0 0").
// With --late-ms every node echoes each command that much later (a slow device).
// With --vary 1 the values wander from record to record as a measuring device's
// do (otherwise every record of a node is the same).
// Lines on its standard input change a node while it runs: "silent N" (node N
// answers nothing and sends nothing, as a dead node), "talk N" (it comes back as
// it was), "restart N" (it comes back as after a power cycle: stopped).
// Without --bus it takes a free port of the virtual bus on loopback. Its first line
// is the bus as the CAN programs take it (--bus=PLUGIN:INTERFACE, for example
// "virtualcan:tcp://127.0.0.1:35468/can0"); it prints "ready" once the bus is open
// and runs until it is ended.
#include "can_device_node.h"
#include "driver_thread_can_port.h"
#include "platform/can/can_bus_port.h"
#include "platform/can/can_local_time.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTcpServer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char Usage[] =
    "usage: can_device_peer [--bus INTERFACE] [--plugin PLUGIN] [--nodes 1,2,...] [--rate RECORDS_PER_S]\n"
    "                       [--together 1] [--pace BITS_PER_S] [--apart 1] [--log FILE] [--late-ms MS]\n"
    "Plays Zelto devices with a tuner on a Qt CAN bus; node k measures at 2450 + k - 1 MHz.\n"
    "Its first line is the bus, PLUGIN:INTERFACE, as Ka_can --bus= and Tool_can --bus= take it;\n"
    "then \"ready\" once the bus is open.\n"
    "  --bus INTERFACE      the interface (default: a free port of the virtual bus on loopback,\n"
    "                       tcp://127.0.0.1:PORT/can0)\n"
    "  --plugin PLUGIN      the Qt CAN bus plugin (default virtualcan)\n"
    "  --nodes 1,2,...      the device addresses (default 1; more need ZeltoList.cfg, see the README)\n"
    "  --rate RECORDS_PER_S records per second of each node while it streams (default 100)\n"
    "  --together 1         every node streams while one of them is started and sending\n"
    "  --pace BITS_PER_S    frames pass no faster than on a real bus of that speed\n"
    "  --apart 1            every frame is a write of its own\n"
    "  --log FILE           every frame of the program to FILE: identifier and data bytes in decimal\n"
    "  --late-ms MS         every node echoes each command MS later\n"
    "Lines on its input: \"silent N\", \"talk N\", \"restart N\" (node N dead, back, power-cycled).\n"
    "Ends with Ctrl-C or SIGTERM.\n";

// A port of the loopback that nobody listens on now.
quint16 FreeLoopbackPort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : quint16(0);
}

// Carries out the lines of standard input that have come, without waiting.
void TakeOrders(peer::CanDevicePeer& Peer, std::string& Pending)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) return;
        Pending.append(buf, size_t(n));
    }
    for (size_t nl; (nl = Pending.find('\n')) != std::string::npos; Pending.erase(0, nl + 1)) {
        const QStringList w = QString::fromStdString(Pending.substr(0, nl)).split(' ', Qt::SkipEmptyParts);
        if (w.size() != 2) continue;
        peer::CanDeviceNode* node = Peer.Node(uint8_t(w[1].toInt()));
        if (!node) continue;
        if (w[0] == QLatin1String("silent")) {
            node->Silent = true;
        } else if (w[0] == QLatin1String("talk")) {
            node->Silent = false;
        } else if (w[0] == QLatin1String("restart")) {
            node->DropLate();
            node->Run = node->Send = 0;
            node->SingleShot = false;
            node->Silent = false;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    ReadLocalTimeZoneOnce();
    QCoreApplication app(argc, argv);
    QString plugin = QStringLiteral("virtualcan"), bus;
    std::vector<uint8_t> nodes{1};
    double rate = 100;
    bool together = false, apart = false, vary = false;
    double pace = 0;
    int lateMs = 0;
    QString logPath;
    const QStringList a = app.arguments();
    if (a.contains(QLatin1String("--help")) || a.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--bus")) bus = a[i + 1];
        else if (a[i] == QLatin1String("--plugin")) plugin = a[i + 1];
        else if (a[i] == QLatin1String("--rate")) rate = a[i + 1].toDouble();
        else if (a[i] == QLatin1String("--together")) together = a[i + 1].toInt() != 0;
        else if (a[i] == QLatin1String("--apart")) apart = a[i + 1].toInt() != 0;
        else if (a[i] == QLatin1String("--vary")) vary = a[i + 1].toInt() != 0;
        else if (a[i] == QLatin1String("--pace")) pace = a[i + 1].toDouble();
        else if (a[i] == QLatin1String("--log")) logPath = a[i + 1];
        else if (a[i] == QLatin1String("--late-ms")) lateMs = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--nodes")) {
            nodes.clear();
            for (const QString& n : a[i + 1].split(QLatin1Char(','))) nodes.push_back(uint8_t(n.toInt()));
        }
    }
    if (bus.isEmpty() && plugin == QLatin1String("virtualcan")) {
        const quint16 free = FreeLoopbackPort();
        if (free == 0) {
            std::fprintf(stderr, "no free port on the loopback for the virtual bus\n");
            return 2;
        }
        bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(free);
    }
    QString err;
    auto port = OpenDriverThreadCanPort({plugin, bus}, 0, err);
    if (!port) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(bus), qPrintable(err));
        return 2;
    }
    std::FILE* log = nullptr;
    if (!logPath.isEmpty() && !(log = std::fopen(qPrintable(logPath), "w"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
        return 2;
    }
    peer::CanDevicePeer peer(nodes);
    peer.StreamTogether = together;
    // Each node measures at a frequency of its own (2450 MHz + address - 1), so
    // that a test sees whose records arrive.
    for (auto& n : peer.Nodes) {
        n.RecordsPerSecond = rate;
        n.Values.FreqHz = 2.45e9 + (n.Addr - 1) * 1e6;
        if (vary) n.Noise = {0.003, 0.3, 0.002};
        if (lateMs > 0)
            for (int code = 0; code < 256; ++code) n.LateByMs[uint8_t(code)] = lateMs;
    }
    std::printf("%s:%s\nready\n", qPrintable(plugin), qPrintable(bus));
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    // The time the bus is busy until, and a frame's time on it: 47 bits of a
    // standard frame's frame and gaps, 8 a data byte (no stuffing).
    using Steady = std::chrono::steady_clock;
    Steady::time_point busFree = Steady::now();
    auto onBus = [&](const CanBusFrame& F) {
        if (pace <= 0) return;
        const auto len = std::chrono::duration_cast<Steady::duration>(
            std::chrono::duration<double>((47.0 + 8.0 * F.Len) / pace));
        busFree = std::max(busFree, Steady::now()) + len;
        std::this_thread::sleep_until(busFree);
    };
    std::string orders;
    for (;;) {
        TakeOrders(peer, orders);
        peer::Frames out;
        CanBusFrame f;
        // Each frame is answered at once; an empty read waits for the next frame
        // (at most 1 ms): no spinning.
        if (port->Read(f)) {
            onBus(f);
            if (log) {
                // Flushed at once: the test reads the log while the peer runs.
                std::fprintf(log, "%u", unsigned(f.Id));
                for (int i = 0; i < f.Len; ++i) std::fprintf(log, " %u", unsigned(f.Data[size_t(i)]));
                std::fprintf(log, "\n");
                std::fflush(log);
            }
            peer.Take(f, clock.elapsed(), out);
        }
        peer.Tick(clock.elapsed(), out);
        if (pace > 0 || apart) {
            for (const CanBusFrame& o : out) {
                onBus(o);
                port->Write(o);
            }
            continue;
        }
        // Unpaced, what one node sends in a row (the three frames of a record, an
        // answer) goes out in one write, back to back as a device puts them on
        // the bus; the nodes' records stay apart.
        for (size_t k = 0, n; k < out.size(); k += n) {
            n = 1;
            while (k + n < out.size() && out[k + n].Id / 100 == out[k].Id / 100) ++n;
            port->WriteAll(&out[k], n);
        }
    }
}
