#include "platform/dde/dde_names.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is private when it is ours and nobody else may enter or write it.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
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
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/zel-runtime-%1").arg(::getuid());
    const QByteArray ownPath = QFile::encodeName(own);
    ::mkdir(ownPath.constData(), S_IRWXU);   // fails harmlessly when it exists
    if (IsPrivateFolder(own))
        return own;
    if (error)
        *error = QStringLiteral("No private runtime folder for the DDE sockets (%1)").arg(own);
    return {};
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
