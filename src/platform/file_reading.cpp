#include "platform/file_reading.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
QString ErrnoText(int E) { return QString::fromLocal8Bit(std::strerror(E)); }
} // namespace

TOpenResult OpenRegularFile(QFile& F, QString& Why)
{
    Why.clear();
    struct stat st {};
    if (F.fileName().isEmpty() || ::stat(QFile::encodeName(F.fileName()).constData(), &st) != 0) {
        const int e = F.fileName().isEmpty() ? ENOENT : errno;
        Why = ErrnoText(e);
        return e == ENOENT || e == ENOTDIR ? TOpenResult::Missing : TOpenResult::Unreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        Why = ErrnoText(EISDIR);
        return TOpenResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        Why = QStringLiteral("Not a regular file");
        return TOpenResult::Unreadable;
    }
    if (!F.open(QIODevice::ReadOnly)) {
        Why = F.errorString();
        return TOpenResult::Unreadable;
    }
    return TOpenResult::Opened;
}

QString CannotReadText(const QString& Path, const QString& Why)
{
    return QStringLiteral("Cannot read file\r\n") + Path + QStringLiteral("\r\n") + Why;
}
