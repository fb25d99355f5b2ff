/*
 * Derives the user folder and the setup file paths from the build profile. InitUserDir stores the
 * folder in the global UserDir, which the two path functions put before their names, so it has to
 * run before them.
 */
#include "app/setup_file_names.h"
#include "common/files.h"
#include "platform/known_folders.h"

QString UserSubFolder(const TBuildProfile& P)
{
    return P.IsSim() ? QStringLiteral("Quarix/ZeSim") : QStringLiteral("Quarix/ZelSoft");
}

QString InitUserDir(const TBuildProfile& P, bool* Created)
{
    QString dir;
    const uint8_t r = GetUserDir(UserSubFolder(P), true, dir);
    if (Created) *Created = r == udCreated;
    UserDir = dir;
    return dir;
}

QString GetAutoIniFilePath(const TBuildProfile& P)
{
    if (P.IsSim()) return UserDir + QStringLiteral("ZeSim.ini");
    // A service profile on CAN gives "KaTool_can.ini", a non-service one without CAN "Ka_rs.ini".
    return UserDir + QStringLiteral("Ka") + (P.service ? QStringLiteral("Tool") : QString())
           + (P.IsCan() ? QStringLiteral("_can") : QStringLiteral("_rs")) + QStringLiteral(".ini");
}

QString GetOldStyleIniFPath(const TBuildProfile& P)
{
    if (P.IsSim()) return UserDir + QStringLiteral("ZeSim0.ini");
    return UserDir + (P.service ? QStringLiteral("Tool0.ini") : QStringLiteral("Ze0.ini"));
}

QString UndoCopyPath(const QString& IniPath) { return ChangeExtTo(IniPath, QStringLiteral("tmpini")); }
