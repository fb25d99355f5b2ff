#pragma once
// Where the monitor keeps "ZmDde.ini": beside the executable, or, when that
// folder cannot be written (an installed program) or others may write it too
// (a shared folder, where another user could plant a file or a link of that
// name), in the user's configuration folder under "Quarix".
#include <QString>

inline const QString ZmDdeIniName = QStringLiteral("ZmDde.ini");
inline const QString ZmDdeSection = QStringLiteral("ZmDde");

// The rule itself: ExeDir/ZmDde.ini when ExeDirWritable, else
// <user config folder>/Quarix/ZmDde.ini (the folder is created).
QString ZmDdeIniPathFor(const QString& ExeDir, bool ExeDirWritable);
// The rule applied to the running executable's folder.
QString ZmDdeIniPath();
// True when a file can be created in Dir (tried for real, then removed).
bool FolderWritable(const QString& Dir);
// True when users besides its owner may write Dir (its group or everyone).
bool FolderOthersMayWrite(const QString& Dir);
