#pragma once
// Whole-file saves that never leave a damaged file behind: the new content goes
// to a temporary file beside the target, is flushed and synced to the disk and
// checked, and only then takes the target's place. Any failure on the way (a
// full disk, a refused folder, a vanished medium) leaves the old file as it was
// and removes the temporary one. A plain QSaveFile::commit() is not enough:
// it can report success although its last flush failed.
#include <QByteArray>
#include <QString>

// True when Path now holds exactly Data. On failure Error (when given) gets the
// reason as the system tells it.
bool SaveFileAtomically(const QString& Path, const QByteArray& Data, QString* Error = nullptr);

// For a file written piece by piece in place: true when everything written to
// Path so far is on the disk (a full disk shows here at the latest).
bool SyncFileToDisk(const QString& Path, QString* Error = nullptr);
