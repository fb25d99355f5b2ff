// The main window's DDE server when the program has no file descriptor left:
// the status bar says once that new clients wait, and a client gets in again
// once descriptors are free. The limit of open files is lowered for this test
// only and filled with copies of one descriptor.
#include "main_form_fixture.h"
#include "support/test_env.h"
#include "support/unix_socket_connect.h"
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The server greets a client it has accepted.
bool Greeted(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Waits for Done with this thread's event loop left alone: a sleep needs no descriptor.
bool WaitWithoutEvents(const std::function<bool()>& Done, int Ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Restores the limit of open files however the test ends.
struct TFileLimitRestored {
    TFileLimitRestored() { ::getrlimit(RLIMIT_NOFILE, &old); }
    ~TFileLimitRestored() { ::setrlimit(RLIMIT_NOFILE, &old); }
    rlimit old {};
};

using MainFormDdeDescriptors = MainFormFixture;

} // namespace

TEST_F(MainFormDdeDescriptors, StatusBarSaysOnceThatNewClientsWaitForAFreeDescriptor)
{
    TForm1* f = Started();
    // Of its own: other tests' windows serve the program's name meanwhile. The
    // server serves from the window's creation; checking "DDE Server" opens it
    // again when it is closed.
    f->Dde.Close();
    ASSERT_TRUE(f->Dde.ZeltoDdeTopic.SetService(QStringLiteral("ZelFdsApp_t%1").arg(::getpid())));
    f->Item("miDdeOn")->setChecked(true);
    ASSERT_TRUE(f->Dde.IsOpen()) << f->StatusPanel(1)->text().toStdString();
    const QString path = f->Dde.ZeltoDdeTopic.SocketPath();
    int notices = 0;
    QString shown;
    const auto noticeShown = [&] {
        const QString t = f->StatusPanel(1)->text();
        if (t != shown && t.contains(QStringLiteral("takes no new clients")))
            ++notices;
        shown = t;
        return notices > 0;
    };

    const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(waiting, 0);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    std::vector<int> filler;
    {
        TFileLimitRestored restored;
        rlimit low = restored.old;
        low.rlim_cur = std::min<rlim_t>(256, low.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        // Every descriptor left is taken: the client below connects on one made
        // before. Until the server has found none for it, only the server's
        // thread runs: with no descriptor free, GLib ends the process when a
        // thread of it cannot make its wake-up descriptor.
        for (int fd; (fd = ::fcntl(devNull, F_DUPFD_CLOEXEC, 0)) >= 0;)
            filler.push_back(fd);
        EXPECT_EQ(errno, EMFILE);
        const uint64_t passes = f->Dde.ZeltoDdeTopic.SenderPasses();
        ASSERT_TRUE(ConnectOn(waiting, path));
        // It looked at the socket, failed to accept and paused, then retried
        // once: a retry is only set up by the pause.
        ASSERT_TRUE(WaitWithoutEvents(
            [&] { return f->Dde.ZeltoDdeTopic.SenderPasses() >= passes + 2; }, 20000));
        // The server has let its reserve go: the program goes on meanwhile.
        EXPECT_TRUE(testenv::PumpUntil(noticeShown, 20000)) << f->StatusPanel(1)->text().toStdString();
        EXPECT_TRUE(f->StatusPanel(1)->text().startsWith(QStringLiteral("DDE Server: "))) << shown.toStdString();
        EXPECT_TRUE(f->StatusPanel(1)->text().contains(QStringLiteral("Too many open files")));
        EXPECT_EQ(f->Dde.ZeltoDdeTopic.ClientCount(), 0);
        EXPECT_FALSE(Greeted(waiting));
        EXPECT_TRUE(QFile::exists(path));
        for (int fd : filler)
            ::close(fd);
    }
    ::close(devNull);
    // Freed outside the server: its next retry, at most a few seconds on, lets the client in.
    EXPECT_TRUE(testenv::PumpUntil([&] { noticeShown(); return Greeted(waiting); }, 20000));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(f->Dde.ZeltoDdeTopic.ClientCount(), 1);
    ::close(waiting);
}
