#include "ddeclient/zm_dde_settings.h"
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryFile>
#include <sys/stat.h>

QString ZmDdeIniPathFor(const QString& ExeDir, bool ExeDirWritable)
{
    if (ExeDirWritable)
        return QDir(ExeDir).filePath(ZmDdeIniName);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                        + QStringLiteral("/Quarix");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + ZmDdeIniName;
}

bool FolderWritable(const QString& Dir)
{
    // The settings are saved by writing a new file and renaming it, so what
    // counts is whether a file can be made in the folder.
    QTemporaryFile probe(QDir(Dir).filePath(QStringLiteral(".zmdde_probe_XXXXXX")));
    return probe.open();
}

bool FolderOthersMayWrite(const QString& Dir)
{
    struct stat st {};
    // A folder that cannot be looked at is not one to keep settings in.
    if (::stat(QFile::encodeName(Dir).constData(), &st) != 0) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

QString ZmDdeIniPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return ZmDdeIniPathFor(dir, FolderWritable(dir) && !FolderOthersMayWrite(dir));
}
