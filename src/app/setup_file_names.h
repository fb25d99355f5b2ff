#pragma once
// Where each program keeps its setup: the user folder below the profile folder
// and the names of the setup file, its older predecessor and its undo copy. The
// names are fixed per program, independent of the executable's name.
#include "device/build_profile.h"
#include <QString>

// "Quarix/ZelSoft" (simulator "Quarix/ZeSim").
QString UserSubFolder(const TBuildProfile& P);
// Finds or creates the user folder; sets and returns UserDir (ending in '/').
// Created, when given, tells whether the folder has just been made.
QString InitUserDir(const TBuildProfile& P, bool* Created = nullptr);

// UserDir + "Ka" ["Tool"] + "_can" | "_rs" + ".ini"; simulator "ZeSim.ini".
QString GetAutoIniFilePath(const TBuildProfile& P);
// UserDir + "Ze0.ini" (service "Tool0.ini", simulator "ZeSim0.ini").
QString GetOldStyleIniFPath(const TBuildProfile& P);
// The setup file's name with the extension "tmpini".
QString UndoCopyPath(const QString& IniPath);
