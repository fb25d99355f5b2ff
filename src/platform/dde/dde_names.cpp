#include "platform/dde/dde_names.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is private when it is a folder itself (not a link to one), ours, and
// only ours to enter, read and write. Anything looser may hold what another
// user planted, or let them plant it later.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::getuid() && (st.st_mode & 07777) == S_IRWXU;
}

// Makes Path as a private folder; false when anything else holds the name.
bool MakePrivateFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), S_IRWXU) != 0)
        return errno == EEXIST && IsPrivateFolder(path);   // made meanwhile by another of our programs
    ::chmod(p.constData(), S_IRWXU);   // whatever the umask left
    return IsPrivateFolder(path);
}

// The first private folder named Base-XXXXXX, in name order, so that every
// program of this user that looks finds the same one. Only this user (or the
// administrator) can make a folder that passes, whatever others put there.
QString FirstPrivateFallback(const QString& base)
{
    const QFileInfo b(base);
    const QDir dir(b.path());
    const QStringList names = dir.entryList({b.fileName() + QStringLiteral("-??????")},
                                            QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString& n : names) {
        const QString path = dir.filePath(n);
        if (IsPrivateFolder(path))
            return path;
    }
    return {};
}

// The per-user folder under the temporary folder. When its usual name is taken
// by a link, a file or a folder that is not private, a fresh folder of a unique
// name takes its place; one made earlier is kept while it lasts, so that a name
// freed later does not split this user's programs over two folders.
QString TempRuntimeFolder(QString* error)
{
    const QString base = QDir::tempPath() + QStringLiteral("/zel-runtime-%1").arg(::getuid());
    if (IsPrivateFolder(base))
        return base;
    QString found = FirstPrivateFallback(base);
    if (found.isEmpty() && MakePrivateFolder(base))
        return base;
    if (found.isEmpty()) {
        QByteArray templ = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
        if (::mkdtemp(templ.data())) {
            // Another program of ours may have made one at the same moment: all
            // take the first, and the spare one goes.
            found = FirstPrivateFallback(base);
            const QString made = QFile::decodeName(templ);
            if (found != made)
                ::rmdir(templ.constData());
        }
    }
    if (found.isEmpty() && error)
        *error = QStringLiteral("No private runtime folder for the DDE sockets (%1)").arg(base);
    return found;
}

// Keeps letters, digits and "._-"; everything else becomes %XX of its UTF-8
// bytes, so that no name can form a path or collide with the separator.
QString EncodeName(const QString& key)
{
    QString out;
    for (unsigned char c : key.toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')
            out += QChar(c);
        else
            out += QStringLiteral("%%1").arg(uint(c), 2, 16, QChar('0'));
    }
    return out;
}

// Leaves room in sockaddr_un.sun_path (108 bytes with its terminating zero).
constexpr int MaxSocketPath = 100;

} // namespace

QString DdeServiceNameOf(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString DdeDefaultServiceName()
{
    return DdeServiceNameOf(QCoreApplication::applicationFilePath());
}

QString DdeNameKey(const QString& name)
{
    return name.toLower();
}

bool DdeSameName(const QString& a, const QString& b)
{
    return DdeNameKey(a) == DdeNameKey(b);
}

QString DdeSocketFolder(QString* error)
{
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return runtime;
    return TempRuntimeFolder(error);
}

QString DdeSocketPath(const QString& service, const QString& topic, QString* error)
{
    const QString folder = DdeSocketFolder(error);
    if (folder.isEmpty())
        return {};
    const QString svc = DdeNameKey(service);
    const QString top = DdeNameKey(topic);
    QString path = folder + QStringLiteral("/zel-dde-") + EncodeName(svc) + QLatin1Char('+') + EncodeName(top);
    if (QFile::encodeName(path).size() > MaxSocketPath) {
        // Long names: a digest keeps the path short; the greeting's names still
        // let the client tell a wrong server apart.
        const QByteArray digest = QCryptographicHash::hash((svc + QLatin1Char('\n') + top).toUtf8(),
                                                           QCryptographicHash::Sha1).toHex();
        path = folder + QStringLiteral("/zel-dde-") + QString::fromLatin1(digest);
        if (QFile::encodeName(path).size() > MaxSocketPath) {
            if (error)
                *error = QStringLiteral("Runtime folder path too long for a socket: %1").arg(folder);
            return {};
        }
    }
    return path;
}
