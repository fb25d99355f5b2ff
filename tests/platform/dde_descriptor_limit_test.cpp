// The DDE server when the program runs out of file descriptors: 2,000
// clients flood it under a low limit of open files, and it must keep its socket and
// its subscribers, stop accepting without spinning, say so once, and take new
// clients again once descriptors are free. Real sockets, the server's real
// sending thread; the limit is lowered for this test only.
#include "dde_thread_peer.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include "support/machine_needs.h"
#include "support/test_env.h"
#include "support/unix_socket_connect.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Generous: the machine may be loaded.
bool PumpUntil(const std::function<bool()>& done, int ms = 20000) { return testenv::PumpUntil(done, ms); }

const QString Topic = QStringLiteral("ZeltoDdeTopic");
const QString Item = QStringLiteral("ZeltoDdeItem");

QString TextOf(int n) { return QStringLiteral("%1;descriptors").arg(n, 6, 10, QChar('0')); }

// Lowers the soft limit of open files while it lives.
struct TFileLimit {
    explicit TFileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &old);
        rlimit low = old;
        low.rlim_cur = std::min(soft, old.rlim_max);
        ok = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~TFileLimit() { ::setrlimit(RLIMIT_NOFILE, &old); }
    rlimit old {};
    bool ok = false;
};

int HighestOpenFd()
{
    int highest = 2;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        highest = std::max(highest, name.toInt());
    return highest;
}

bool IsSocketFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// How many of Fds the server has greeted (it greets each client it takes in).
int Greeted(const std::vector<int>& fds)
{
    std::vector<pollfd> p;
    for (int fd : fds)
        p.push_back({fd, POLLIN, 0});
    ::poll(p.data(), nfds_t(p.size()), 0);
    return int(std::count_if(p.begin(), p.end(), [](const pollfd& q) { return (q.revents & POLLIN) != 0; }));
}

int Backlog()
{
    QFile f(QStringLiteral("/proc/sys/net/core/somaxconn"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

} // namespace

TEST(DdeDescriptorLimit, ServerOutOfDescriptorsKeepsItsSocketAndSubscribersAndAcceptsAgain)
{
    // Clients from elsewhere cost the server one descriptor each; here they
    // share its process, so their sockets are made before the limit is
    // lowered, and connecting takes none.
    constexpr int Clients = 2000;
    ZEL_NEEDS(Backlog() >= Clients + 100, "the system queues fewer than " << Clients + 100 << " connections");
    auto server = std::make_unique<TDdeServerConv>(
        QStringLiteral("ZelFds_t%1").arg(QCoreApplication::applicationPid()), Topic);
    TDdeServerItem item(Item, server.get());
    item.SetText(TextOf(0));
    ASSERT_TRUE(server->Open()) << server->ErrorString().toStdString();
    const QString path = server->SocketPath();
    int paused = 0, resumed = 0;
    QObject::connect(server.get(), &TDdeServerConv::acceptPaused, [&](const QString& notice) {
        ++paused;
        EXPECT_TRUE(notice.contains(QStringLiteral("Too many open files"))) << notice.toStdString();
    });
    QObject::connect(server.get(), &TDdeServerConv::acceptResumed, [&] { ++resumed; });

    TDdeThreadPeer subscriber({});
    ASSERT_TRUE(subscriber.Start(path, Item));
    ASSERT_TRUE(PumpUntil([&] { return subscriber.Texts() == 1; }));

    std::vector<int> flood;
    for (int i = 0; i < Clients; ++i) {
        flood.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        ASSERT_GE(flood.back(), 0);
    }
    // Clients that subscribe while no descriptor is left.
    constexpr int Late = 3;
    int lateFds[Late];
    for (int& fd : lateFds) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
    }

    {
        TFileLimit limit(rlim_t(HighestOpenFd() + 1 + 200));
        ASSERT_TRUE(limit.ok);
        // Each client the server takes in costs it a descriptor, until none is left.
        for (int fd : flood)
            ASSERT_TRUE(ConnectOn(fd, path)) << std::strerror(errno);
        ASSERT_TRUE(PumpUntil([&] { return paused == 1; }));
        EXPECT_TRUE(server->AcceptPaused());
        const int inside = Greeted(flood);
        EXPECT_GT(inside, 50);
        EXPECT_LT(inside, Clients / 2);

        std::vector<std::unique_ptr<TDdeThreadPeer>> late;
        for (int fd : lateFds) {
            late.push_back(std::make_unique<TDdeThreadPeer>(TDdeThreadPeer::Options{}));
            ASSERT_TRUE(late.back()->Start(path, Item, fd));
        }

        // Meanwhile the subscriber gets every text, the socket stays, and the
        // server, retrying now and then, says it no more than once.
        for (int n = 1; n <= 20; ++n) {
            item.SetText(TextOf(n));
            ASSERT_TRUE(PumpUntil([&] { return subscriber.LastSeq() == n; })) << "text " << n;
            EXPECT_TRUE(IsSocketFile(path));
        }
        const uint64_t passesBefore = server->SenderPasses();
        PumpUntil([] { return false; }, 1600);   // past several retries
        // A few retries, each later than the last: not a wake-up per turn.
        EXPECT_LE(server->SenderPasses() - passesBefore, 12u) << "the server spins while it cannot accept";
        EXPECT_EQ(Greeted(flood), inside);
        for (auto& p : late)
            EXPECT_EQ(p->Texts(), 0);

        // Some clients go, each freeing its own descriptor here and the
        // server's: twice as many of those waiting come in, and nothing more is said.
        int gone = 0;
        for (auto it = flood.begin(); it != flood.end() && gone < 10;) {
            if (Greeted({*it}) == 1) {
                ::close(*it);
                it = flood.erase(it);
                ++gone;
            } else {
                ++it;
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return Greeted(flood) == inside + gone; }))
            << Greeted(flood) << " in, not " << inside + gone;
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(Greeted(flood), inside + gone) << "more came in than descriptors were freed";
        EXPECT_EQ(paused, 1);
        EXPECT_EQ(resumed, 0);

        // All of them go: the server takes in and lets go each one still
        // queued, then the clients kept waiting longest get in.
        for (int fd : flood)
            ::close(fd);
        flood.clear();
        for (auto& p : late)
            EXPECT_TRUE(PumpUntil([&] { return p->LastSeq() == 20; })) << "a client kept waiting got no text";
        ASSERT_TRUE(PumpUntil([&] { return resumed == 1; }));

        // A new client connects and subscribes, and everyone gets the next text.
        TDdeThreadPeer fresh({});
        ASSERT_TRUE(fresh.Start(path, Item));
        ASSERT_TRUE(PumpUntil([&] { return fresh.LastSeq() == 20; }));
        item.SetText(TextOf(21));
        EXPECT_TRUE(PumpUntil([&] {
            bool all = subscriber.LastSeq() == 21 && fresh.LastSeq() == 21;
            for (auto& p : late)
                all = all && p->LastSeq() == 21;
            return all;
        }));
        EXPECT_EQ(paused, 1);
        EXPECT_EQ(resumed, 1);
        EXPECT_FALSE(server->AcceptPaused());
        EXPECT_TRUE(IsSocketFile(path));
        EXPECT_FALSE(subscriber.Damaged());
        EXPECT_EQ(server->ClientCount(), 2 + Late);
    }
    server->Close();
    EXPECT_FALSE(QFile::exists(path)) << "the server's own socket file stays after it closed";
}
