// The benchmarks' yardstick for reading a CAN stream: the least a Qt program can
// do to take every frame of a virtual bus. One QCanBusDevice on the main thread,
// its framesReceived counted and every frame read; nothing else runs.
//   can_bare_reader --bus tcp://127.0.0.1:PORT/can0 [--plugin virtualcan]
// Prints "ready" once connected; each line on its input is answered with
// "frames=N" (the frames read so far). Ends when its input closes.
#include <QCanBus>
#include <QCanBusDevice>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QVariant>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString plugin = QStringLiteral("virtualcan"), bus;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--bus")) bus = a[i + 1];
        else if (a[i] == QLatin1String("--plugin")) plugin = a[i + 1];
    }
    QString err;
    QCanBusDevice* dev = QCanBus::instance()->createDevice(plugin, bus, &err);
    if (!dev) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(bus), qPrintable(err));
        return 2;
    }
    dev->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, QVariant(false));
    long long frames = 0;
    QObject::connect(dev, &QCanBusDevice::framesReceived, [&] { frames += dev->readAllFrames().size(); });
    QObject::connect(dev, &QCanBusDevice::stateChanged, [&](QCanBusDevice::CanBusDeviceState s) {
        if (s == QCanBusDevice::ConnectedState) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        std::printf("frames=%lld\n", frames);
        std::fflush(stdout);
    });
    if (!dev->connectDevice()) {
        std::fprintf(stderr, "cannot connect %s: %s\n", qPrintable(bus), qPrintable(dev->errorString()));
        return 2;
    }
    if (dev->state() == QCanBusDevice::ConnectedState) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
    return app.exec();
}
