#pragma once
// Opening a file from outside the program for reading. Only a regular file is
// opened: a FIFO in its place would hold the program in the open, a device
// would never end. Why tells the operating system's reason when it fails.
#include <QString>

class QFile;

enum class TOpenResult { Opened, Missing, Unreadable };

// Opens F (its file name set) read-only. Missing: nothing at the path (Why says so too).
// A reader that takes a file whole gives MaxBytes: a larger file is Unreadable
// (Why: TooLargeText), so that its size cannot cost the program its memory.
TOpenResult OpenRegularFile(QFile& F, QString& Why, qint64 MaxBytes = -1);

// The reason of a file larger than MaxBytes.
QString TooLargeText(qint64 MaxBytes);
// The reason a save refuses to write more than MaxBytes: its reader would refuse it.
QString TooLargeToWriteText(qint64 MaxBytes);

// Why Path may not be written over as a file (a FIFO, a device or a folder
// stands there: writing to it could block or never end); empty when Path is a
// regular file or nothing.
QString NotReplaceableReason(const QString& Path);

// The message of a file that is there but cannot be read: the path and the reason.
QString CannotReadText(const QString& Path, const QString& Why);
