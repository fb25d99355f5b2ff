#pragma once
// Reads an INI file front to back one line at a time, with the reading of
// TIniFile (the same headers, keys, values and comments), for files that may
// be far larger than what a reader keeps of them: only the current line is
// held, and the lines of a block the reader does not want are passed over
// without being decoded.
#include "platform/file_reading.h"
#include <QByteArray>
#include <QFile>
#include <QString>

class TIniStream {
public:
    enum class Kind { Header, Key, Other, Blank };   // Blank: blank lines and comments
    // The file is read in blocks of this many bytes (lines may span them).
    static constexpr qsizetype ReadBlockSize = 1 << 20;

    // Opened, Missing or Unreadable; Why() tells the reason of a failure.
    TOpenResult Open(const QString& FileName);

    // Moves to the next line: false at the end of the file, or when reading
    // failed (Failed(), Why()).
    bool Next();
    // The lines up to the next header are passed over unread: the next Next()
    // gives that header (or ends the file).
    void SkipBlock() { skipping_ = true; }
    // Of a longer line only the first Bytes are read, the rest is passed over
    // (no line a reader keeps is that long: the limit bounds what a file of
    // junk without line ends can cost). No limit at first.
    void SetLineLimit(qsizetype Bytes) { limit_ = Bytes; }

    Kind LineKind() const { return kind_; }
    // A header's name, or the name of the block the line stands in (empty before
    // the first header and in a "[]" block: lines that no section reaches).
    const QString& Section() const { return section_; }
    const QString& Key() const { return key_; }       // trimmed, as spelt
    const QString& Value() const { return value_; }   // as it stands after the '='
    const QString& Text() const { return text_; }     // the whole line
    // "key=value" for a key line (the form TIniFile::ReadSectionLines gives), else the text.
    QString LineAsRead() const;

    bool Failed() const { return failed_; }
    QString Why() const { return why_; }

private:
    // The bytes of the next line into raw_; Skip: lines whose first non-blank
    // byte is no '[' are dropped on the way. False at the end of the file.
    bool ReadRaw(bool Skip);
    bool Fill();
    void Classify();

    QFile file_;
    QByteArray buf_, raw_;
    qsizetype pos_ = 0;
    qsizetype limit_ = -1;
    bool eof_ = false, failed_ = false, pendingCr_ = false, first_ = true, skipping_ = false;
    Kind kind_ = Kind::Blank;
    QString section_, key_, value_, text_, why_;
};
