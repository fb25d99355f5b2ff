#include "platform/atomic_save.h"
#include "platform/file_reading.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes written straight to the descriptor. A disk that fills takes only
// part of a write without an error; the next write then fails and tells the
// system's reason, which the buffered Qt path leaves as "Unknown error".
bool WriteAll(int Fd, const QByteArray& Data, QString& Why)
{
    const char* p = Data.constData();
    qsizetype left = Data.size();
    while (left > 0) {
        const ssize_t n = ::write(Fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Why = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("Nothing could be written");
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString ErrnoText(int E) { return QString::fromLocal8Bit(std::strerror(E)); }

// The kernel's count of links one path may pass through.
constexpr int MaxLinks = 40;

// Whether the link Link (lstat in L), standing in the folder Folder, may be followed.
bool MayFollow(const struct stat& L, const QString& Folder)
{
    if (L.st_uid == ::geteuid()) return true;
    struct stat d {};
    if (::stat(QFile::encodeName(Folder).constData(), &d) != 0) return false;
    if (L.st_uid == d.st_uid) return true;
    // A folder only its owner may write holds no link of a stranger's making.
    return (d.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString Joined(const QStringList& Parts) { return QLatin1Char('/') + Parts.join(QLatin1Char('/')); }

} // namespace

QString ResolveForSave(const QString& Path, QString& Resolved)
{
    Resolved.clear();
    if (Path.isEmpty()) return QStringLiteral("No file name");
    QStringList todo = QFileInfo(Path).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList done;   // the resolved folders so far, none of them a link
    int links = 0;
    bool missing = false;   // past a part that does not exist, nothing more is looked at
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!done.isEmpty()) done.removeLast();
            continue;
        }
        const QString at = Joined(done + QStringList{part});
        struct stat l {};
        if (!missing) missing = ::lstat(QFile::encodeName(at).constData(), &l) != 0;
        if (missing || !S_ISLNK(l.st_mode)) {
            done.append(part);
            continue;
        }
        if (++links > MaxLinks) return at + QStringLiteral(": ") + ErrnoText(ELOOP);
        if (!MayFollow(l, Joined(done)))
            return QStringLiteral("\"%1\" is a symbolic link of another user in a folder that others may write; "
                                  "a save does not follow it").arg(at);
        QByteArray target(qsizetype(l.st_size > 0 ? l.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(at).constData(), target.data(), size_t(target.size()));
        if (n < 0) return at + QStringLiteral(": ") + ErrnoText(errno);
        target.truncate(qsizetype(n));
        const QString to = QFile::decodeName(target);
        if (to.startsWith(QLatin1Char('/'))) done.clear();
        todo = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + todo;
    }
    Resolved = Joined(done);
    return QString();
}

bool OpenForSaving(QFile& F, QIODevice::OpenMode Mode, QString* Error)
{
    auto fail = [Error](const QString& Why) {
        if (Error) *Error = Why;
        return false;
    };
    QString path;
    if (const QString why = ResolveForSave(F.fileName(), path); !why.isEmpty()) return fail(why);
    // Not waiting on a FIFO without reader, and no link swapped in meanwhile.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    if (Mode & QIODevice::Append) flags |= O_APPEND;
    else if (Mode & QIODevice::Truncate) flags |= O_TRUNC;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) return fail(ErrnoText(errno));
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0) why = ErrnoText(errno);
    else if (!S_ISREG(st.st_mode)) why = QStringLiteral("Not a regular file");
    if (why.isEmpty()) {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) why = ErrnoText(errno);
    }
    if (why.isEmpty() && !F.open(fd, Mode, QFileDevice::AutoCloseHandle)) why = F.errorString();
    if (!why.isEmpty()) {
        if (!F.isOpen()) ::close(fd);
        return fail(why);
    }
    return true;
}

bool SaveFileAtomically(const QString& Path, const QByteArray& Data, QString* Error)
{
    auto fail = [Error](const QString& Why) {
        if (Error) *Error = Why;
        return false;
    };
    if (Path.isEmpty()) return fail(QStringLiteral("No file name"));
    // The links on the way are resolved here, by the rule, and the file they
    // lead to is what is replaced (QSaveFile would follow any link itself).
    QString target;
    if (const QString why = ResolveForSave(Path, target); !why.isEmpty()) return fail(why);
    // QSaveFile writes straight into what is not a regular file.
    if (const QString why = NotReplaceableReason(target); !why.isEmpty()) return fail(why);
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly)) return fail(f.errorString());
    // Any failed step cancels the write: the destructor then removes the
    // temporary file and the old one stays.
    QString why;
    if (!WriteAll(f.handle(), Data, why)) {
        f.cancelWriting();
        return fail(why);
    }
    // Space the file system only promised is claimed here (delayed allocation).
    if (::fsync(f.handle()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        f.cancelWriting();
        return fail(why);
    }
    if (!f.commit()) return fail(f.errorString());
    return true;
}

bool SyncFileToDisk(const QString& Path, QString* Error)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok && Error) *Error = QString::fromLocal8Bit(std::strerror(err));
    return ok;
}
