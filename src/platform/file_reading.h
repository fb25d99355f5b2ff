#pragma once
// Opening a file from outside the program for reading. Only a regular file is
// opened: a FIFO in its place would hold the program in the open, a device
// would never end. Why tells the operating system's reason when it fails.
#include <QString>

class QFile;

enum class TOpenResult { Opened, Missing, Unreadable };

// Opens F (its file name set) read-only. Missing: nothing at the path (Why says so too).
TOpenResult OpenRegularFile(QFile& F, QString& Why);

// The message of a file that is there but cannot be read: the path and the reason.
QString CannotReadText(const QString& Path, const QString& Why);
