/* The least a program can do with the device's stream: block in read() on the
 * line and take the records out of the escaped framing, nothing else. The
 * run-loop benchmark of the serial program starts it on a copy of the same
 * stream, so that the program's CPU time and wake-ups can be set against it.
 *   bare_pty_reader PATH
 * Ends at SIGTERM (or when the line hangs up) and prints "records=N". */
#include "record_counter.h"
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

static volatile sig_atomic_t stop = 0;
static void on_term(int sig) { static_cast<void>(sig); stop = 1; }

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: bare_pty_reader PATH\n", stderr);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the benchmark
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_term; // no SA_RESTART: the read returns at once
    sigaction(SIGTERM, &sa, NULL);

    const int fd = open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) return 1;
    struct termios t;
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &t);
    }
    puts("ready");
    fflush(stdout);

    unsigned char buf[4096];
    RecordCounter records;
    while (!stop) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        records.Take(buf, size_t(n));
    }
    printf("records=%lld\n", records.Records);
    fflush(stdout);
    return 0;
}
