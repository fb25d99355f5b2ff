#pragma once
// File names, backups, read-only files, file size, date and attributes, and the
// program's own name and version texts. Folders are written with '/' and, where
// a folder is handed out as a prefix, end with '/'.
#include "common/constants.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>

// Size, date and attributes of a file; also the closing record of a file
// transfer, so its 12 bytes are a wire format (little-endian).
struct TFileInfo {
    int32_t Size = 0;     // bytes; -1 when the file is missing or cannot be opened
    int32_t Date = 0;     // packed DOS date-time, local time
    uint16_t Attr = 0;    // attribute bits, see faReadOnly...
    uint16_t Reserved = 0;   // sent as 0, ignored on receipt

    static constexpr int ByteSize = 12;
    std::array<Byte, ByteSize> ToBytes() const;
    static TFileInfo FromBytes(const std::array<Byte, ByteSize>& B);
    static TFileInfo FromBytes(const Byte* P);   // P points at ByteSize bytes
};
static_assert(TFileInfo::ByteSize == sizeof(int32_t) + sizeof(int32_t) + sizeof(uint16_t) + 2);

// Attribute bits of TFileInfo::Attr.
enum : uint16_t {
    faReadOnly = 0x01,   // the owner may not write it
    faHidden = 0x02,     // the name starts with '.'
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,    // set for every regular file
};

// Packed DOS date-time: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15
// hours, 5-10 minutes, 0-4 seconds / 2. Times outside 1980..2107 are brought to
// the nearest end of that range; an invalid time gives 0.
int32_t DateTimeToFileDate(const QDateTime& T);
// The local time of a packed DOS date-time; an impossible value gives an invalid QDateTime.
QDateTime FileDateToDateTime(int32_t D);

// "_YYMMDD_hhmmss" (WithSec) or "_YYMMDD_hhmm"; YY are the 3rd and 4th digits
// of the year's text.
QString StampSuffix(bool WithSec, const QDateTime& T);
// Folder (with trailing '/', empty when none), name without extension, and
// extension with its '.' (from the last '.' of the name; empty when none).
void SplitFileName(const QString& FileName, QString& Dir, QString& Name, QString& Ext);
// Folder + name + "." + Ext (Ext is given without '.').
QString ChangeExtTo(const QString& FileName, const QString& Ext);
// Makes the file writable and deletes it; failures are ignored.
void DeleteFileRO(const QString& FileName);
// Renames an existing file to the same name with extension "bak", replacing an
// older backup (also a read-only one). Failures are ignored; a file that is
// itself named ".bak" is left alone.
void BackupFile(const QString& FileName);
// Makes the file writable for its owner when it is not; failures are ignored.
void ClearReadOnly(const QString& FileName);

// The program file: name without folder and extension, its folder with '/',
// and all parts at once.
QString ExeName();
QString ExeDir();
void ExeNameParts(QString& FullPath, QString& Dir, QString& Name, QString& Ext);
// The folder part of Path without its trailing '/' ("/" for the root), or
// Default when Path has no folder.
QString DirOrDefault(const QString& Path, const QString& Default);

// Size -1 when the name is empty or the file cannot be opened for reading
// (directories included); then Date and Attr are 0. Sizes beyond 2^31-1 bytes
// are given as 2^31-1.
TFileInfo GetFileInfo(const QString& Name);
// The file's modification time; an invalid QDateTime when the file is missing.
QDateTime FileDateTime(const QString& FileName);
// DateTimeText format 0 of FileDateTime; empty when the file is missing.
QString FileDateText(const QString& FileName);
// Bytes, -1 when the file is missing or is no regular file.
int64_t FileSizeOf(const QString& FileName);

// Texts about the program file for captions and the about box:
// Summary "name,  size  date", Descr and Legal fixed texts of the product,
// Version the version the build was made with.
void ExeVersionInfo(QString& Summary, QString& Descr, QString& Version, QString& Legal);
extern const char* const ProductDescription;
extern const char* const ProductLegal;

// The user's locale, captured once by InitFilesWin (or at first use), for the
// date-time texts of logs, scenarios and sweeps.
void InitFilesWin();
const QLocale& LocaleFmt();
