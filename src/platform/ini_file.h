#pragma once
// INI files of the programs (setup files, device list, saved setups).
//
// The format is the plain one the programs have always written: "[Section]"
// lines and "key=value" lines. Section and key names compare case-insensitively;
// the spelling met first is the one kept. Values are raw text: everything after
// the first '=' up to the line end, nothing unescaped, unquoted or trimmed, so a
// value starting with a TAB or holding ';' reads back as written. Key names are
// trimmed. Lines whose first non-blank character is ';' are comments.
//
// Every object on one file path shares one document: whatever one of them
// writes, the next read of any other sees, as with the platform's INI files.
// The document is read when the first object on the path opens it (again when
// the file on disk has changed meanwhile and nothing is waiting to be written);
// any line ending is accepted and no content is ever an error (lines that are
// neither a header nor key=value are kept as they are and read by no key; a
// header "[]" opens a block that no section name reaches). A UTF-8 byte-order
// mark is skipped before the first line only; anywhere else it is part of the
// line. Writes change the document only; UpdateFile() writes the whole file
// back atomically with CR LF line ends, and nothing else writes it: changes
// still open when the last object on the path goes are dropped. Lines that
// were not touched are written back byte for byte; new text is UTF-8. Reads
// take time in proportion to what they return.
//
// When one section appears more than once (in any letter case), its blocks read
// as one section; of duplicate keys the first one wins.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// INI files are read whole, at some thirty times their size in memory; a
// setup file is some tens of KB. A larger file is not read (it reads as a
// file that cannot be read, with the reason), whatever it holds.
inline constexpr qint64 IniMaxFileBytes = qint64(2) << 20;

class TIniFile {
public:
    explicit TIniFile(const QString& FileName);
    ~TIniFile();   // writes nothing
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString FileName() const { return fileName_; }
    // True when the file is on disk or something has been written into its
    // document in this program (for the program the file then exists).
    bool FileExists() const;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Decimal, or hexadecimal after "0x" or "$" (up to 8 digits, taken as 32-bit
    // pattern); blanks around the number are allowed; anything else gives Default.
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default) const;
    // The value read as an integer, true when not 0; an unreadable value gives Default.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    // ',' is read as '.'; an unreadable or non-finite value gives Default.
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

    // A line break inside Value would split the line, so CR and LF are stored as
    // blanks. A new key line keeps the blanks that follow the key in Ident
    // (the key itself compares trimmed). A key that could not be read back
    // (empty, holding '=' or a line break, starting with '[', ';' or a
    // byte-order mark, which a person editing the file would not see) or such
    // a section name is refused: nothing is written and LastError() tells why.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);   // "1" / "0"
    void WriteFloat(const QString& Section, const QString& Ident, double Value); // shortest text, '.'

    // True when the section holds at least one key.
    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    // The keys of the section in file order, each once (cleared first).
    void ReadSection(const QString& Section, QStringList& Strings) const;
    // Every section name in file order, each once, empty sections too (cleared first).
    void ReadSections(QStringList& Strings) const;
    // "key=value" for every key of the section, in file order (cleared first).
    void ReadSectionValues(const QString& Section, QStringList& Strings) const;
    // Every line of the section in file order but blank lines and comments:
    // "key=value" for each key at its first place, any other line as it stands
    // (cleared first). For readers that call a line without a key an error.
    void ReadSectionLines(const QString& Section, QStringList& Strings) const;
    // Removes every block of the section, in every letter case, with its comments.
    void EraseSection(const QString& Section);
    // Removes the key, including any duplicates of it in the section.
    void DeleteKey(const QString& Section, const QString& Ident);

    // Writes the file when its document was changed; true on success or when
    // there was nothing to write. A failure leaves the file as it was and keeps
    // the changes, so a later call may retry.
    // A file that would be larger than the size limit is not written either
    // (LastError tells why): what the program writes, its readers take back.
    bool UpdateFile();
    // The largest file UpdateFile writes: IniMaxFileBytes at first, what this
    // object's readers take; -1 for files read line by line, which have none.
    void SetSizeLimit(qint64 Bytes) { sizeLimit_ = Bytes; }
    // Empties the document, for a caller that replaces the file's whole content:
    // for every object on the path the file reads as empty from now on, and the
    // next UpdateFile writes only what was written after this (also over a file
    // that could not be read). The file on disk stays as it was until then, so a
    // failed save leaves it, and DiscardChanges reads it back.
    void Clear();
    // Drops the changes not yet written (for every object on the path) and
    // reads the file again, for a caller that has replaced the file on disk and
    // must not have it overwritten.
    void DiscardChanges();
    bool Modified() const;
    QString LastError() const { return lastError_; }
    // True when the file is there but could not be read; such a document is
    // never written over the file (but see Clear). ReadError is the system's
    // reason, empty when the file was read or is not there.
    bool ReadFailed() const;
    QString ReadError() const;

    // The lines of the file as they stand now (the file as read, with the changes
    // made since), without line ends; for readers that scan the file as text.
    QStringList ReadRawLines() const;

private:
    struct Document;
    static std::shared_ptr<Document> Open(const QString& FileName);
    bool CheckSectionName(const QString& Section);
    bool CheckKeyName(const QString& Ident);

    QString fileName_;
    std::shared_ptr<Document> doc_;
    QString lastError_;
    qint64 sizeLimit_ = IniMaxFileBytes;
};
