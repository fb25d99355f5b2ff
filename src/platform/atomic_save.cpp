#include "platform/atomic_save.h"
#include "platform/file_reading.h"
#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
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

} // namespace

bool SaveFileAtomically(const QString& Path, const QByteArray& Data, QString* Error)
{
    auto fail = [Error](const QString& Why) {
        if (Error) *Error = Why;
        return false;
    };
    if (Path.isEmpty()) return fail(QStringLiteral("No file name"));
    // QSaveFile writes straight into what is not a regular file.
    if (const QString why = NotReplaceableReason(Path); !why.isEmpty()) return fail(why);
    QSaveFile f(Path);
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
