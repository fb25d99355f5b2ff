// The least a server can do to hand each text to ten readers: one sender writes
// every text to N reader processes over local sockets, and each reader answers
// every text with one byte; the next text goes out when every reader has
// answered the last. The DDE benchmarks run it beside the program's server so
// that its rate can be set against theirs.
//   bare_text_sender N MS
// Prints "texts_per_s=R longest_wait_ms=W" after MS ms: the texts that reached
// every reader per second, and the longest any reader went without a newer text.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool ReadAll(int Fd, void* P, size_t N)
{
    auto* b = static_cast<char*>(P);
    while (N > 0) {
        const ssize_t n = ::read(Fd, b, N);
        if (n <= 0) return false;
        b += n;
        N -= size_t(n);
    }
    return true;
}

bool WriteAll(int Fd, const void* P, size_t N)
{
    const auto* b = static_cast<const char*>(P);
    while (N > 0) {
        const ssize_t n = ::send(Fd, b, N, MSG_NOSIGNAL);
        if (n <= 0) return false;
        b += n;
        N -= size_t(n);
    }
    return true;
}

// A reader: takes each text whole and answers it.
[[noreturn]] void Reader(int Fd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char> text(65536);
    for (;;) {
        uint32_t len = 0;
        if (!ReadAll(Fd, &len, sizeof len) || len > text.size() || !ReadAll(Fd, text.data(), len)) _exit(0);
        const char ack = 'A';
        if (!WriteAll(Fd, &ack, 1)) _exit(0);
    }
}

// A result text of the size the program publishes: fifteen fields and delimiters.
std::string TextOf(uint64_t N)
{
    char s[160];
    const int n = std::snprintf(s, sizeof s, "%d;0;%.3f;%.3f;%.1f;%.3f;%.1f;%.5g;%.5g;%.1f;12.50;7.25;3.00;0;0;",
                                int(N & 3), 2400.0 + 0.1 * double(N % 1001), 0.3 + 0.0001 * double(N % 97),
                                -180.0 + 0.36 * double(N % 1001), 0.29, -177.5, 250.0, 22.5, 31.4);
    return std::string(s, size_t(std::max(n, 0)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: bare_text_sender N MS\n", stderr);
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives the benchmark
    const int n = std::clamp(std::atoi(argv[1]), 1, 64);
    const int ms = std::max(1, std::atoi(argv[2]));
    std::vector<int> fds;
    std::vector<pid_t> kids;
    for (int i = 0; i < n; ++i) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(sv[0]);
            for (int f : fds) ::close(f);
            Reader(sv[1]);
        }
        ::close(sv[1]);
        fds.push_back(sv[0]);
        kids.push_back(pid);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now(), end = start + std::chrono::milliseconds(ms);
    Clock::time_point last = start;
    Clock::duration longest{};
    uint64_t texts = 0;
    while (Clock::now() < end) {
        const std::string t = TextOf(texts);
        const uint32_t len = uint32_t(t.size());
        for (int f : fds)
            if (!WriteAll(f, &len, sizeof len) || !WriteAll(f, t.data(), t.size())) return 1;
        for (int f : fds) {
            char ack = 0;
            if (!ReadAll(f, &ack, 1)) return 1;
        }
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        ++texts;
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    for (int f : fds) ::close(f);   // the readers end at the closed line
    for (pid_t p : kids) ::waitpid(p, nullptr, 0);
    std::printf("texts_per_s=%.1f longest_wait_ms=%.3f\n", double(texts) / s,
                std::chrono::duration<double, std::milli>(longest).count());
    return 0;
}
