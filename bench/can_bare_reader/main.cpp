// The benchmarks' yardstick for reading a CAN stream: the least a Qt program can
// do to take every frame of a virtual bus. One QCanBusDevice, every frame read
// and counted at framesReceived; nothing else runs, nothing is printed until the end.
//   can_bare_reader --bus tcp://127.0.0.1:PORT/can0 [--plugin virtualcan]
// Prints "ready" once connected. Ends at SIGTERM (or when its parent ends) and
// prints "frames=N", the frames it read.
#include <QCanBus>
#include <QCanBusDevice>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
int stopPipe[2] = {-1, -1};
void OnTerm(int) { static_cast<void>(::write(stopPipe[1], "x", 1)); }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives the benchmark
    QString plugin = QStringLiteral("virtualcan"), bus;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--bus")) bus = a[i + 1];
        else if (a[i] == QLatin1String("--plugin")) plugin = a[i + 1];
    }
    if (::pipe(stopPipe) != 0) return 1;
    std::signal(SIGTERM, OnTerm);
    QString err;
    QCanBusDevice* dev = QCanBus::instance()->createDevice(plugin, bus, &err);
    if (!dev) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(bus), qPrintable(err));
        return 2;
    }
    long long frames = 0;
    QObject::connect(dev, &QCanBusDevice::framesReceived, [&] { frames += dev->readAllFrames().size(); });
    // The stop pipe is quiet until the end: it costs the loop nothing while it reads.
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const auto ready = [] {
        std::printf("ready\n");
        std::fflush(stdout);
    };
    QObject::connect(dev, &QCanBusDevice::stateChanged, [&](QCanBusDevice::CanBusDeviceState s) {
        if (s == QCanBusDevice::ConnectedState) ready();
    });
    if (!dev->connectDevice()) {
        std::fprintf(stderr, "cannot connect %s: %s\n", qPrintable(bus), qPrintable(dev->errorString()));
        return 2;
    }
    if (dev->state() == QCanBusDevice::ConnectedState) ready();
    app.exec();
    std::printf("frames=%lld\n", frames);
    std::fflush(stdout);
    return 0;
}
