#pragma once
// Whole-file saves that never leave a damaged file behind: the new content goes
// to a temporary file beside the target, is flushed and synced to the disk and
// checked, and only then takes the target's place. Any failure on the way (a
// full disk, a refused folder, a vanished medium) leaves the old file as it was
// and removes the temporary one. A plain QSaveFile::commit() is not enough:
// it can report success although its last flush failed.
//
// Every save reaches its file as the kernel's protected-symlinks rule would
// let it: the program resolves links itself (a save replaces the file a link
// names, not the link), so the rule is applied here. A link is followed when
// its owner is the user or the owner of the folder it stands in, or when no
// one else may write that folder; a link another user planted in a shared
// folder (such as /tmp) is not, and the save says so.
#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// The path a save of Path writes to, every symbolic link on the way resolved
// (Resolved), or the reason a link on the way may not be followed (Resolved
// empty then). A path whose rest does not exist yet resolves as far as it does.
QString ResolveForSave(const QString& Path, QString& Resolved);

// True when Path now holds exactly Data. On failure Error (when given) gets the
// reason as the system tells it.
bool SaveFileAtomically(const QString& Path, const QByteArray& Data, QString* Error = nullptr);

// Opens F (its file name set) for writing in place, Mode WriteOnly with
// Truncate or Append, as a save reaches its file (ResolveForSave; only a
// regular file, or none, which is made). False with Error (when given) set.
bool OpenForSaving(QFile& F, QIODevice::OpenMode Mode, QString* Error = nullptr);

// For a file written piece by piece in place: true when everything written to
// Path so far is on the disk (a full disk shows here at the latest).
bool SyncFileToDisk(const QString& Path, QString* Error = nullptr);
