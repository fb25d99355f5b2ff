#pragma once
// Scenario files (".sce"): stub-motion scenarios as pages of rows, each row the
// three stub positions in mm and a dwell time in ms. The layout is an INI file:
// section "Scenario Info" with the comment under "SceInfo", then one section per
// page, named by the page, whose rows are written "r<TAB>=<TAB>S1<TAB>S2<TAB>S3<TAB>T".
// The scenario window and the simulator's scenario maker share it.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// At most this many rows per page; a reader takes no more from one section.
inline constexpr int SceMaxRows = 2048;
// At most this many pages (what can still be used as tabs), in the scenario
// window as in a file: a reader keeps no more sections of one file, and says
// so once; the window adds no page past it.
inline constexpr int SceMaxPages = 100;
// Of a longer line of a file only this many bytes are read (a row is some tens).
inline constexpr qsizetype SceMaxLineBytes = 1 << 20;
inline const QString SceInfoSection = QStringLiteral("Scenario Info");
inline const QString SceInfoKey = QStringLiteral("SceInfo");
inline const QString SceNoInfo = QStringLiteral("(none)");
inline const QString SceInvalidText = QStringLiteral("Scenario file invalid");

// The cell texts of one row as the grid holds them: S1, S2, S3 ("%1.3f"), T.
using TSceRow = std::array<QString, 4>;

struct TScePage {
    QString Caption;
    std::vector<TSceRow> Rows;
};

struct TSceFile {
    QString SceInfo;
    std::vector<TScePage> Pages;
    // Text after the four numbers of each row of the first page that carries some.
    QStringList AuxilSceStrings;
};

// The note when one more page would pass SceMaxPages.
QString ScePageCountText();
// The note of a file that holds more pages than SceMaxPages.
QString ScePageLimitText();

// The texts of a row read from numbers: "%1.3f" of the stubs, T as an integer.
TSceRow SceRow(double S1, double S2, double S3, int T);

// Writes nothing when no page holds a row (true, Error empty). Otherwise the
// file's whole content (also of a file that could not be read) is replaced by
// "Scenario Info" and one section per page with rows (an empty comment as "(none)"). False with Error set when the file could not be saved.
bool WriteSceFile(const QString& FileName, const TSceFile& Sce, QString& Error);

// The file's row line as the scenario maker writes it, aux fields included.
QString SceMakerLine(int Row, double S1, double S2, double S3, int T, double Mag, double PhaDeg,
                     const QString& FreqText, double Re, double Im);
// The scenario maker's section header line for page n ("Page%d").
QString SceMakerHeader(int n);
// A row line "key = S.. S.. S.. ...": true when the key is not empty and the first
// three words of the value read as numbers (program separator) into Pos, in the
// order they stand.
bool ParseStubRow(const QString& Line, std::array<double, 3>& Pos);

// Reads the file. True when every section was read without error. Errors gets
// at most one message: SceInvalidText when the file holds no section (a missing
// file too), the reason when it cannot be read, else the reading error of the
// first faulty section, with the count of the others that are faulty, and
// ScePageLimitText once when the file holds more pages than are kept (alone it
// does not make the result false). Every section is checked, also those past
// the pages kept (each of their blocks on its own, every line a row). NotRead
// (when given) tells that nothing could be taken from the file: then Sce is
// left as it came in. With ValidateOnly set, Sce is left as it came in;
// otherwise it is replaced by what was read: faulty sections are left out, and a
// file without a good page section gives no page (the window then makes its
// empty one). Only the rows a page keeps are held while reading: the lines of a
// section after its first SceMaxRows rows, of a faulty section after its
// error, and of the sections after the first SceMaxPages pages are passed
// over, of a line only its first SceMaxLineBytes is read, and of the faulty
// sections only the first one's text is kept.
bool ReadSceFile(const QString& FileName, bool ValidateOnly, TSceFile& Sce, QStringList& Errors,
                 bool* NotRead = nullptr);
