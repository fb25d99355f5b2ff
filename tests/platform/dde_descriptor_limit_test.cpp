// The DDE server when the program runs out of file descriptors: clients
// flood it under a low limit of open files, and it must keep its socket and
// its subscribers, stop accepting without spinning, say so once, and take new
// clients again once descriptors are free. Real sockets, the server's real
// sending thread; the limit is lowered for this test only.
#include "dde_thread_peer.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include "support/test_env.h"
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

// A client that connects and then says nothing: it holds a descriptor on
// both sides. -1, with errno, when none is left for it.
int ConnectSilent(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

} // namespace

TEST(DdeDescriptorLimit, ServerOutOfDescriptorsKeepsItsSocketAndSubscribersAndAcceptsAgain)
{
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

    // Clients that will ask while no descriptor is left: their sockets are
    // made now, so that connecting takes none.
    constexpr int Late = 3;
    int lateFds[Late];
    for (int& fd : lateFds) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
    }

    std::vector<int> flood;
    {
        TFileLimit limit(rlim_t(HighestOpenFd() + 1 + 200));
        ASSERT_TRUE(limit.ok);
        // Each client takes a descriptor here and one in the server, which
        // accepts each before the next comes, until none is left.
        for (int i = 0; i < 1000 && !server->AcceptPaused(); ++i) {
            const int fd = ConnectSilent(path);
            if (fd < 0) {
                EXPECT_EQ(errno, EMFILE);
                break;
            }
            flood.push_back(fd);
            ASSERT_TRUE(PumpUntil([&] {
                return server->ClientCount() == 1 + int(flood.size()) || server->AcceptPaused();
            }));
        }
        ASSERT_GT(flood.size(), 50u);

        std::vector<std::unique_ptr<TDdeThreadPeer>> late;
        for (int fd : lateFds) {
            late.push_back(std::make_unique<TDdeThreadPeer>(TDdeThreadPeer::Options{}));
            ASSERT_TRUE(late.back()->Start(path, Item, fd));
        }
        ASSERT_TRUE(PumpUntil([&] { return paused == 1; }));
        EXPECT_TRUE(server->AcceptPaused());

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
        EXPECT_EQ(paused, 1);
        EXPECT_EQ(resumed, 0);
        EXPECT_TRUE(IsSocketFile(path));
        for (auto& p : late)
            EXPECT_EQ(p->Texts(), 0);

        // Some clients go: their descriptors let the waiting ones in.
        for (int k = 0; k < 10; ++k) {
            ::close(flood.back());
            flood.pop_back();
        }
        ASSERT_TRUE(PumpUntil([&] { return resumed == 1; }));
        for (auto& p : late)
            EXPECT_TRUE(PumpUntil([&] { return p->LastSeq() == 20; })) << "a client kept waiting got no text";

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
    }
    for (int fd : flood)
        ::close(fd);
    server->Close();
    EXPECT_FALSE(QFile::exists(path)) << "the server's own socket file stays after it closed";
}
