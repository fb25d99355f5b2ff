#pragma once
// The reinstallation file list: a text with one "SOURCE=TARGET" entry a line,
// the source a file in the list's own folder, the target a full device path.
// Lines starting with ";" or "[" are comments. A "TUN.MEM" entry may carry
// "+ MOTORS" after its target: the tuner memory then asks for the motors to be
// reprogrammed once the files are on the device.
#include <QByteArray>
#include <QList>
#include <QString>

struct TFileListEntry {
    QString Source;   // upper-cased file name, relative to the list's folder
    QString Target;   // upper-cased device path
};

struct TFileList {
    QList<TFileListEntry> Entries;
    bool Motors = false;   // the last "TUN.MEM ... +" entry asked for motor reprogramming
};

// A list is read whole: a larger file is refused with the reason. A complete
// list is under 2 KB.
inline constexpr qint64 FileListMaxFileBytes = qint64(1) << 20;

// Reads the list from the file's bytes (any bytes are accepted; lines that are
// no entry are skipped).
TFileList ParseFileList(const QByteArray& Bytes);

// The complete list of the device's files, as "Make FileList" writes it (CR LF lines).
QByteArray MakeFileListText();
