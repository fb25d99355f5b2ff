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
#include <gtest/gtest.h>
#include <cstdio>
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
    QElapsedTimer t;
    t.start();
    while (raises == 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
