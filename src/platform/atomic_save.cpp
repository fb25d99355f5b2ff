#include "platform/atomic_save.h"
#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

bool SaveFileAtomically(const QString& Path, const QByteArray& Data, QString* Error)
{
    auto fail = [Error](const QString& Why) {
        if (Error) *Error = Why;
        return false;
    };
    if (Path.isEmpty()) return fail(QStringLiteral("No file name"));
    QSaveFile f(Path);
    if (!f.open(QIODevice::WriteOnly)) return fail(f.errorString());
    // Any failed step cancels the write: the destructor then removes the
    // temporary file and the old one stays.
    if (f.write(Data) != Data.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        const QString why = f.errorString();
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
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok && Error) *Error = QString::fromLocal8Bit(std::strerror(err));
    return ok;
}
