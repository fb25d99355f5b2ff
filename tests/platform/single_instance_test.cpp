#include "platform/single_instance.h"
#include "platform/dde/dde_names.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include "support/test_env.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>
#include <pwd.h>
#include <unistd.h>

// The second copy must be a real process: the first one answers from its event
// loop while the second waits. The child is this test executable running only
// the case below, told by environment variables what to claim.
TEST(SingleInstanceChild, ClaimAndReport)
{
    const QByteArray name = qgetenv("ZEL_SI_CHILD_NAME");
    if (name.isEmpty())
        GTEST_SKIP() << "runs only as the child of SingleInstance tests";
    TSingleInstance si(QString::fromLocal8Bit(name), QString::fromLocal8Bit(qgetenv("ZEL_SI_CHILD_DIR")));
    const auto r = si.Claim(3000);
    std::printf("CLAIM=%d\n", int(r));
    std::fflush(stdout);
}

namespace {
int runChild(const QString& name, const QString& dir, bool& raised)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_SI_CHILD_NAME", name);
    env.insert("ZEL_SI_CHILD_DIR", dir);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.ClaimAndReport"});
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    const QByteArray out = p.readAllStandardOutput();
    const int at = out.indexOf("CLAIM=");
    return at < 0 ? -1 : out.mid(at + 6, 1).toInt();
}
}

TEST(SingleInstance, SecondProcessAsksFirstToComeToFront)
{
    QTemporaryDir dir;
    TSingleInstance first("ZelSoftTest", dir.path());
    ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
    int raises = 0;
    QObject::connect(&first, &TSingleInstance::raiseRequested, [&] { ++raises; });
    bool unused = false;
    EXPECT_EQ(runChild("ZelSoftTest", dir.path(), unused), int(TSingleInstance::Result::SecondRaisedFirst));
    EXPECT_TRUE(testenv::PumpUntil([&] { return raises > 0; }, 30000));
    EXPECT_EQ(raises, 1);
}

TEST(SingleInstance, OtherExecutableNameRunsAlongside)
{
    QTemporaryDir dir;
    TSingleInstance first("Ka_rs", dir.path());
    ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
    bool unused = false;
    EXPECT_EQ(runChild("Ka_can", dir.path(), unused), int(TSingleInstance::Result::First));
}

TEST(SingleInstance, LockIsFreedWhenFirstEnds)
{
    QTemporaryDir dir;
    {
        TSingleInstance first("ZeSim", dir.path());
        ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
    }
    TSingleInstance again("ZeSim", dir.path());
    EXPECT_EQ(again.Claim(), TSingleInstance::Result::First);
}

// Without XDG_RUNTIME_DIR (and with the shared temporary folder's usual
// per-user runtime folder unusable) the lock lives in the user's private runtime
// folder, never in the shared temporary folder: a lock file someone else left
// there (held, as far as the lock can tell, by a live process) does not stop
// the start.
TEST(SingleInstance, WithoutARuntimeFolderTheLockStaysPrivate)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    struct Env {
        const char* name;
        QByteArray old;
        bool had;
        explicit Env(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
        ~Env() { had ? void(qputenv(name, old)) : void(qunsetenv(name)); }
    } runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    // Something else already holds the name of the per-user runtime folder.
    ASSERT_TRUE(QFile(tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(pw->pw_name))).open(QIODevice::WriteOnly));
    const QString name = QStringLiteral("ZeSim");
    {
        QFile stranger(tmp.filePath(name + ".lock"));
        ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
        // A live process that the lock takes for its owner: this one.
        stranger.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n"
                       + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n"
                       + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    TSingleInstance si(name);
    EXPECT_EQ(si.Claim(500), TSingleInstance::Result::First);
    EXPECT_TRUE(QFileInfo::exists(DdeSocketFolder() + "/" + name + ".lock"));
    EXPECT_TRUE(DdeSocketFolder().startsWith(tmp.path() + "/zel-runtime-"));
}

namespace {
QStringList* capturedWarnings = nullptr;
void CaptureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && capturedWarnings)
        capturedWarnings->append(text);
}
} // namespace

// A first copy that has run out of descriptors keeps its socket: a second start
// made meanwhile is heard once one is free, and later starts still find it.
TEST(SingleInstance, FirstOutOfDescriptorsStillHearsASecondStartOnceOneIsFree)
{
    QTemporaryDir dir;
    TSingleInstance first("ZelFdsTest", dir.path());
    ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
    int raises = 0;
    QObject::connect(&first, &TSingleInstance::raiseRequested, [&] { ++raises; });
    const QString socketPath = dir.filePath("ZelFdsTest.instance");
    ASSERT_TRUE(QFileInfo::exists(socketPath));
    bool unused = false;
    ASSERT_EQ(runChild("ZelFdsTest", dir.path(), unused), int(TSingleInstance::Result::SecondRaisedFirst));
    ASSERT_TRUE(testenv::PumpUntil([&] { return raises == 1; }, 20000));
    // The event wait runs once while descriptors are plenty: the sanitized
    // build's check of a call needs a pipe the first time it meets a type.
    testenv::PumpUntil([] { return false; }, 20);

    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler old = qInstallMessageHandler(CaptureWarnings);
    const int second = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(second, 0);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    std::vector<int> filler;
    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::fcntl(devNull, F_DUPFD_CLOEXEC, 0)) >= 0;)
        filler.push_back(fd);
    // A second start asks while the first has no descriptor to take it in.
    const QByteArray p = QFile::encodeName(socketPath);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const bool connected = ::connect(second, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    const bool asked = connected && ::write(second, "raise\n", 6) == 6;
    const bool warned = testenv::PumpUntil([&] { return !warnings.isEmpty(); }, 20000);
    const bool kept = QFileInfo::exists(socketPath);
    for (int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(devNull);
    qInstallMessageHandler(old);
    capturedWarnings = nullptr;
    ASSERT_TRUE(connected);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(kept) << "the socket went with the failed accept";
    ASSERT_TRUE(warned) << "no word that a second start waits";
    EXPECT_TRUE(warnings.first().contains("Too many open files")) << warnings.first().toStdString();
    EXPECT_EQ(raises, 1);

    // Free again: the waiting start is answered, and a later one is heard too.
    EXPECT_TRUE(testenv::PumpUntil([&] { return raises == 2; }, 20000));
    char answer[8] = {};
    EXPECT_EQ(::read(second, answer, sizeof answer), 3);
    EXPECT_STREQ(answer, "ok\n");
    ::close(second);
    EXPECT_EQ(runChild("ZelFdsTest", dir.path(), unused), int(TSingleInstance::Result::SecondRaisedFirst));
    EXPECT_TRUE(testenv::PumpUntil([&] { return raises == 3; }, 20000));
}
