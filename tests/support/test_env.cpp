/*
 * Puts a test's surroundings into a chosen state and reads back what was left there. The guard
 * objects change process-wide or thread-wide state in the constructor, keep the old value and put
 * it back in the destructor, so overlapping guards of one kind must end in reverse order.
 * SmallDisk has to be made, filled and destroyed on one thread, since its mount exists only in
 * that thread's namespace.
 */
#include "test_env.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testenv {

TempHome::TempHome()
{
    // An unset variable and an empty one both read as an empty array, so the flag tells the
    // destructor whether to restore or to unset.
    hadXdg_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    oldXdg_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    if (hadXdg_)
        qputenv("XDG_DATA_HOME", oldXdg_);
    else
        qunsetenv("XDG_DATA_HOME");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    // Asleep between events; done() is looked at again every 2 ms as well, for
    // what changes without an event here (a peer's thread).
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        PumpEventsFor(2);
    }
    return true;
}

} // namespace testenv

namespace testenv {

FullDisk::FullDisk(long long Bytes)
{
    // By default SIGXFSZ ends the process; ignored, it leaves the write to fail with EFBIG.
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    oldCur_ = r.rlim_cur;
    oldMax_ = r.rlim_max;
    r.rlim_cur = rlim_t(Bytes);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

FullDisk::~FullDisk()
{
    struct rlimit r {};
    r.rlim_cur = rlim_t(oldCur_);
    r.rlim_max = rlim_t(oldMax_);
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, oldSignal_);
}

SmallDisk::SmallDisk(const QString& Folder) : folder_(Folder)
{
    // Must run straight after the failing call, before anything else can change errno.
    auto refuse = [this](const char* What) {
        why_ = QStringLiteral("%1: %2").arg(QLatin1String(What), QString::fromLocal8Bit(std::strerror(errno)));
    };
    // The open descriptor is the way back: the destructor hands it to setns, also when a later
    // step here failed.
    oldNs_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (oldNs_ < 0) {
        refuse("no mount namespace to come back to");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        refuse("no mount namespace of its own");
        return;
    }
    // Nothing mounted here may reach the namespace the thread came from.
    const QByteArray dir = QFile::encodeName(folder_);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,nr_inodes=64") != 0) {
        refuse("no small file system");
        return;
    }
    mounted_ = ready_ = true;
}

SmallDisk::~SmallDisk()
{
    // Unmounted before the switch back, because the mount cannot be reached from the old
    // namespace.
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    if (oldNs_ >= 0) {
        ::setns(oldNs_, CLONE_NEWNS);
        ::close(oldNs_);
    }
}

bool SmallDisk::Fill(long long Room)
{
    if (!ready_) return false;
    const QByteArray filler = QFile::encodeName(folder_ + QStringLiteral("/.filler"));
    // Truncating first gives back what an earlier Fill took, so the free room is measured anew.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct statvfs st {};
    ::fstatvfs(fd, &st);
    const long long free = (long long)st.f_bavail * (long long)st.f_frsize;
    // With 262144 bytes free in 4096-byte blocks and Room 10000, 252144 bytes are written; they
    // occupy 62 blocks and leave 8192 bytes. A Room beyond the free space writes nothing.
    long long take = free - Room;
    static const char block[4096] = {};
    while (take > 0) {
        const ssize_t n = ::write(fd, block, size_t(std::min<long long>(take, sizeof block)));
        if (n <= 0) break;
        take -= n;
    }
    ::fsync(fd);
    ::close(fd);
    return true;
}

std::vector<UnreadableFile> MakeUnreadableFiles(const QString& Folder, const QString& Ext)
{
    const QString folder = Folder + QStringLiteral("/folder") + Ext;
    const QString fifo = Folder + QStringLiteral("/fifo") + Ext;
    if (!QDir().mkpath(folder) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) return {};
    return {{folder, "Is a directory"}, {fifo, "Not a regular file"}};
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

long ThreadWakeups()
{
    rusage u{};
    // A running total for the thread, so callers compare two readings.
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

void RunLoopThroughPosted(int Rounds)
{
    QEventLoop loop;
    int left = Rounds;
    std::function<void()> round;
    // With Rounds 2 the first call leaves 1 and starts another timer, the second leaves 0 and
    // quits; 0 or 1 both give a single round.
    round = [&] {
        if (--left > 0)
            QTimer::singleShot(0, &loop, round);
        else
            loop.quit();
    };
    QTimer::singleShot(0, &loop, round);
    loop.exec();
}

} // namespace testenv
