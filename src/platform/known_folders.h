#pragma once
// The folders the programs keep their files in.
//
// The user's profile folder is the per-user data folder of the desktop
// (XDG_DATA_HOME, normally ~/.local/share); the programs' own folders live
// below it. Sub-folder names may be written with '\' or '/'; paths returned here
// use '/'.
#include <QStandardPaths>
#include <QString>
#include <cstdint>

// The user data folder, always ending in '/'. InitKnownFolders sets it to the
// profile folder; the main window replaces it with its program's own folder.
extern QString UserDir;
// The system library folder, "/usr/lib" (no trailing '/'): where a vendor's
// shared library is looked for first, before the program and the user folder.
extern QString SysDir;

// Sets UserDir and SysDir; main() calls it before any window is made (no global
// constructor does it, so the order of start-up stays visible and tests can
// point XDG_DATA_HOME elsewhere first).
void InitKnownFolders();
// Empties both globals again (program end, tests).
void DoneKnownFolders();

// Writable folder of the given kind. Err: 0 found (Path set, no trailing '/'),
// -1 the desktop offers none (Path empty).
void GetKnownFolder(QStandardPaths::StandardLocation Id, int32_t& Err, QString& Path);

// Results of GetUserDir.
enum : uint8_t {
    udExists = 0,        // the folder was there
    udCreated = 1,       // it was created with its missing parents
    udNoProfile = 2,     // no profile folder (Flag false)
    udFailed = 3,        // no profile folder (Flag true), or the creation failed
};

// Path := profile folder + '/' + Sub (or the profile folder when Sub is empty),
// created when missing. When the creation fails Path is the profile folder.
// A non-empty Path always ends in '/'.
uint8_t GetUserDir(const QString& Sub, bool Flag, QString& Path);
