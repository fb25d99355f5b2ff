// The least a Qt program can do with the device's stream: its event loop sleeps
// until the line has bytes, reads them and takes the records out of the framing.
// Beside the C reader (bare_pty_reader) it shows what the event loop alone
// costs, the floor under any Qt program reading the same stream.
//   bare_qt_pty_reader PATH
// Ends at SIGTERM (or when the line hangs up) and prints "records=N".
#include "../bare_pty_reader/record_counter.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
int stopPipe[2] = {-1, -1};
void OnTerm(int) { static_cast<void>(::write(stopPipe[1], "x", 1)); }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        fputs("usage: bare_qt_pty_reader PATH\n", stderr);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives the benchmark
    if (::pipe(stopPipe) != 0) return 1;
    std::signal(SIGTERM, OnTerm);
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 1;
    termios t;
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    RecordCounter records;
    QSocketNotifier line(fd, QSocketNotifier::Read);
    QObject::connect(&line, &QSocketNotifier::activated, [&] {
        unsigned char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) records.Take(buf, size_t(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) app.quit();
    });
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    puts("ready");
    fflush(stdout);
    app.exec();
    printf("records=%lld\n", records.Records);
    fflush(stdout);
    return 0;
}
