/*
 * Opens a descriptor, checks it and only then hands it to the QFile, so the checks and the later
 * reads concern the same file even if the path is replaced meanwhile. An empty Why means that no
 * step has failed yet: later steps run only while it is empty, so the first reason is the one
 * reported.
 */
#include "platform/file_reading.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int E) { return QString::fromLocal8Bit(std::strerror(E)); }

// Why Mode (from stat) is no file to read or replace; empty for a regular file.
QString NotAFileReason(mode_t Mode)
{
    if (S_ISREG(Mode)) return QString();
    if (S_ISDIR(Mode)) return ErrnoText(EISDIR);
    return QStringLiteral("Not a regular file");
}

} // namespace

TOpenResult OpenRegularFile(QFile& F, QString& Why, qint64 MaxBytes)
{
    Why.clear();
    if (F.fileName().isEmpty()) {
        Why = ErrnoText(ENOENT);
        return TOpenResult::Missing;
    }
    // Opened without waiting (a FIFO with no writer would hold a plain open for
    // ever) and then looked at: what is checked is what was opened.
    const int fd = ::open(QFile::encodeName(F.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        Why = ErrnoText(e);
        // ENOTDIR means that a parent in the path is not a folder, so nothing can be there either.
        return e == ENOENT || e == ENOTDIR ? TOpenResult::Missing : TOpenResult::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Why = ErrnoText(errno);
    } else {
        Why = NotAFileReason(st.st_mode);
        // A size equal to MaxBytes passes; a negative MaxBytes sets no limit.
        if (Why.isEmpty() && MaxBytes >= 0 && qint64(st.st_size) > MaxBytes) Why = TooLargeText(MaxBytes);
    }
    if (Why.isEmpty()) {
        // Not waiting mattered only for the open, so the flag is taken off before F reads.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Why = ErrnoText(errno);
    }
    if (Why.isEmpty() && !F.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) Why = F.errorString();
    if (!Why.isEmpty()) {
        // AutoCloseHandle makes an opened F the descriptor's owner; closing it here too would
        // close it twice.
        if (!F.isOpen()) ::close(fd);
        return TOpenResult::Unreadable;
    }
    return TOpenResult::Opened;
}

QString TooLargeText(qint64 MaxBytes)
{
    // The shift counts whole units of 1048576 bytes: 1572864 gives 1.
    return QStringLiteral("File too large (more than %1 MB)").arg(MaxBytes >> 20);
}

QString TooLargeToWriteText(qint64 MaxBytes)
{
    return QStringLiteral("File would be too large (more than %1 MB) to be read again; the file is left as it was")
        .arg(MaxBytes >> 20);
}

QString NotReplaceableReason(const QString& Path)
{
    struct stat st {};
    if (Path.isEmpty() || ::stat(QFile::encodeName(Path).constData(), &st) != 0) return QString();
    return NotAFileReason(st.st_mode);
}

QString CannotReadText(const QString& Path, const QString& Why)
{
    return QStringLiteral("Cannot read file\r\n") + Path + QStringLiteral("\r\n") + Why;
}
