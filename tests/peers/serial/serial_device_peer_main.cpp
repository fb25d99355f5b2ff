// The serial device peer as a program of its own: a pseudo-terminal whose far end
// plays the device (start-up answers, measurement records while started and
// sending, the file transfer, the commands of both editions). The first line it
// prints is the pseudo-terminal's path, the port for Ka_rs --port=PATH.
//   serial_device_peer [--rate RECORDS_PER_S] [--freq-mhz F] [--mag M] [--pha DEG]
//                      [--load-mag M] [--load-pha DEG] [--pinc W] [--temp C]
//                      [--log FILE]
// Defaults: 200 records/s (0: as fast as the line carries them), 2450 MHz,
// reflection 0.5 at 30 degrees at the device and 0.25 at -60 degrees at the load,
// 100 W, 25 C. Every message of the PC is logged as it is taken, one line each,
// on stdout or in FILE (flushed at once), and so is every start and stop of the
// stream:
//   frame=<code> <data>   a frame: its closing code and its data bytes
//   code=<code>           a bare control code
//   raw=<byte>            a data byte outside any frame (a file path's text, a verdict)
//   stream=on|off
// Data is shown as text where it is printable, else as hex bytes; long data is cut
// ("... +N bytes"). Runs until SIGTERM or SIGINT, or until its standard input ends
// when that is a pipe or its terminal in the foreground.
#include "peer_device_records.h"
#include "streaming_device.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Usage[] =
    "usage: serial_device_peer [--rate RECORDS_PER_S] [--freq-mhz F] [--mag M] [--pha DEG]\n"
    "                          [--load-mag M] [--load-pha DEG] [--pinc W] [--temp C] [--log FILE]\n"
    "Plays a Zelto device with a tuner on a pseudo-terminal. Its first line is the path,\n"
    "the port for Ka_rs --port=PATH or Tool_rs --port=PATH; then one line per message of\n"
    "the program (frame=<code> <data>, code=<code>, raw=<byte>) and stream=on|off.\n"
    "  --rate RECORDS_PER_S          records per second (default 200; 0: as fast as the line)\n"
    "  --freq-mhz F                  frequency in MHz (default 2450)\n"
    "  --mag M, --pha DEG            reflection at the device (default 0.5 at 30)\n"
    "  --load-mag M, --load-pha DEG  reflection at the load (default 0.25 at -60)\n"
    "  --pinc W                      incident power in W (default 100)\n"
    "  --temp C                      temperature in C (default 25)\n"
    "  --log FILE                    the log to FILE instead of standard output\n"
    "Ends with Ctrl-C, SIGTERM or the end of its input (Ctrl-D, a closed pipe).\n";

int g_signalFd[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFd[1], &c, 1);
}

std::string DataText(const peer::Bytes& D)
{
    constexpr size_t Shown = 48;
    const size_t n = std::min(D.size(), Shown);
    bool printable = true;
    for (size_t i = 0; i < n; ++i)
        if (D[i] < 0x20 || D[i] > 0x7E) {
            // A text command ends with LF CR: still text.
            const bool lineEnd = (D[i] == '\n' || D[i] == '\r') && i + 2 >= D.size();
            if (!lineEnd) printable = false;
        }
    std::string s;
    char buf[8];
    for (size_t i = 0; i < n; ++i) {
        if (printable) {
            if (D[i] >= 0x20) s += char(D[i]);
            continue;
        }
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", unsigned(D[i]));
        s += buf;
    }
    if (D.size() > n) s += " ... +" + std::to_string(D.size() - n) + " bytes";
    return s;
}

void Log(std::FILE* F, const std::string& Line)
{
    std::fputs((Line + '\n').c_str(), F);
    std::fflush(F);
}

// Whether an end of standard input means "stop": a pipe, or the terminal while the
// peer runs in its foreground (a background job must not read it).
bool WatchStdin()
{
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0) return false;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double rate = 200;
    peer::RecordValues v = peer::StandardRecordValues();
    v.FreqHz = 2450e6;
    v.RhoDevice = {0.5, 30.0};
    v.RhoLoad = {0.25, -60.0};
    v.PincW = 100.0;
    v.TempC = 25.0;
    QString logPath;
    const QStringList a = app.arguments();
    if (a.contains(QLatin1String("--help")) || a.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    for (int i = 1; i < a.size(); i += 2) {
        bool ok = i + 1 < a.size();
        const double x = ok ? a[i + 1].toDouble(&ok) : 0;
        const QString& o = a[i];
        if (o == QLatin1String("--log") && i + 1 < a.size()) logPath = a[i + 1];
        else if (!ok) {
            std::fprintf(stderr, "%s: a number is wanted after %s (see --help)\n", argv[0], qPrintable(o));
            return 2;
        } else if (o == QLatin1String("--rate")) rate = x;
        else if (o == QLatin1String("--freq-mhz")) v.FreqHz = x * 1e6;
        else if (o == QLatin1String("--mag")) v.RhoDevice.Mag = x;
        else if (o == QLatin1String("--pha")) v.RhoDevice.PhaDeg = x;
        else if (o == QLatin1String("--load-mag")) v.RhoLoad.Mag = x;
        else if (o == QLatin1String("--load-pha")) v.RhoLoad.PhaDeg = x;
        else if (o == QLatin1String("--pinc")) v.PincW = x;
        else if (o == QLatin1String("--temp")) v.TempC = x;
        else {
            std::fprintf(stderr, "%s: unknown option %s (see --help)\n", argv[0], qPrintable(o));
            return 2;
        }
    }
    std::FILE* log = stdout;
    if (!logPath.isEmpty() && !(log = std::fopen(qPrintable(logPath), "w"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
        return 2;
    }

    peer::StreamingDevice dev(rate);
    if (!dev.Ok()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal\n");
        return 2;
    }
    dev.Values = v;
    dev.Line().Heard = [log](const peer::Message& M) {
        if (M.Raw) Log(log, "raw=" + std::to_string(M.Code));
        else if (M.IsFrame) Log(log, "frame=" + std::to_string(M.Code) + ' ' + DataText(M.Data));
        else Log(log, "code=" + std::to_string(M.Code));
    };
    dev.OnStreaming = [log](bool On) { Log(log, On ? "stream=on" : "stream=off"); };

    // Signals reach the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0) return 2;
    QSocketNotifier signalNotifier(g_signalFd[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::unique_ptr<QSocketNotifier> input;
    if (WatchStdin()) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &app, [&input] {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n > 0) return;  // what is typed is not for the device
            input->setEnabled(false);
            QCoreApplication::quit();
        });
    }

    std::printf("%s\n", qPrintable(dev.SlavePath()));
    std::fflush(stdout);
    const int rc = app.exec();
    if (log != stdout) std::fclose(log);
    return rc;
}
