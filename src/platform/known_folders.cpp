/*
 * Finds the per-user data folder, creates sub-folders below it and keeps two global paths. UserDir
 * and SysDir are empty until InitKnownFolders has run, and again after DoneKnownFolders.
 */
#include "platform/known_folders.h"

#include <QDir>
#include <QFileInfo>

QString UserDir;
QString SysDir;

namespace {

QString WithSlash(const QString& p)
{
    // An empty path stays empty; with a slash added it would name the root folder.
    return p.isEmpty() || p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

} // namespace

void GetKnownFolder(QStandardPaths::StandardLocation Id, int32_t& Err, QString& Path)
{
    Path = QStandardPaths::writableLocation(Id);
    if (Path.isEmpty()) {
        Err = -1;
        return;
    }
    Path = QDir::cleanPath(Path);
    Err = 0;
}

uint8_t GetUserDir(const QString& Sub, bool Flag, QString& Path)
{
    Path.clear();
    int32_t err = 0;
    QString profile;
    GetKnownFolder(QStandardPaths::GenericDataLocation, err, profile);
    if (err != 0)
        return Flag ? udFailed : udNoProfile;

    QString sub = Sub;
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Path = sub.isEmpty() ? profile : QDir::cleanPath(profile + QLatin1Char('/') + sub);

    uint8_t result = udExists;
    if (!QFileInfo(Path).isDir()) {
        // A plain file in the way, a refused parent or a read-only disk all end here.
        if (QDir().mkpath(Path) && QFileInfo(Path).isDir()) {
            result = udCreated;
        } else {
            // The caller still gets a usable folder, so only the result tells that Sub was not
            // made.
            Path = profile;
            result = udFailed;
        }
    }
    Path = WithSlash(Path);
    return result;
}

void InitKnownFolders()
{
    // The result is dropped: without a profile folder UserDir simply stays empty.
    GetUserDir(QString(), true, UserDir);
    SysDir = QStringLiteral("/usr/lib");
}

void DoneKnownFolders()
{
    UserDir.clear();
    SysDir.clear();
}
