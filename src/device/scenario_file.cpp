#include "device/scenario_file.h"
#include "common/format.h"
#include "common/string_conversion.h"
#include "platform/file_reading.h"
#include "platform/ini_file.h"
#include "platform/ini_stream.h"
#include <QSet>
#include <map>
#include <optional>

QString ScePageCountText() { return QStringLiteral("Max page count has been reached (%1)").arg(SceMaxPages); }

QString ScePageLimitText()
{
    return ScePageCountText() + QStringLiteral(": the further pages of the file are not read");
}

TSceRow SceRow(double S1, double S2, double S3, int T)
{
    return {Format("%1.3f", {S1}), Format("%1.3f", {S2}), Format("%1.3f", {S3}), QString::number(T)};
}

bool WriteSceFile(const QString& FileName, const TSceFile& Sce, QString& Error)
{
    Error.clear();
    bool any = false;
    for (const TScePage& p : Sce.Pages)
        any = any || !p.Rows.empty();
    if (!any)
        return true;
    TIniFile ini(FileName);
    // The reader takes a scenario line by line, of any size.
    ini.SetSizeLimit(-1);
    // Every section of the old file goes: the document starts anew, so that
    // also a file too large (or else unreadable) to read is replaced.
    ini.Clear();
    ini.WriteString(SceInfoSection, SceInfoKey, Sce.SceInfo.isEmpty() ? SceNoInfo : Sce.SceInfo);
    const QChar tab(u'\t');
    for (const TScePage& p : Sce.Pages) {
        for (size_t r = 0; r < p.Rows.size(); ++r) {
            const TSceRow& c = p.Rows[r];
            ini.WriteString(p.Caption, QString::number(r + 1) + tab,
                            tab + c[0] + tab + c[1] + tab + c[2] + tab + c[3]);
            if (!ini.LastError().isEmpty()) {
                Error = ini.LastError();
                ini.DiscardChanges();   // the file stays as it was
                return false;
            }
        }
    }
    if (!ini.UpdateFile()) {
        Error = ini.LastError();
        ini.DiscardChanges();
        return false;
    }
    return true;
}

QString SceMakerLine(int Row, double S1, double S2, double S3, int T, double Mag, double PhaDeg,
                     const QString& FreqText, double Re, double Im)
{
    return Format("%d\t=\t%3.3f\t%3.3f\t%3.3f\t%d\t%.3f\t%.2f\t%s\t%.4f\t%.4f",
                  {Row, S1, S2, S3, T, Mag, PhaDeg, FreqText, Re, Im});
}

QString SceMakerHeader(int n) { return Format("[Page%d]", {n}); }

namespace {

// The three stub positions that open a row's value, cut from Value.
bool CutStubs(QString& Value, std::array<double, 3>& Pos)
{
    QString w;
    for (double& x : Pos) {
        CutWord(Value, w);
        if (!TryStrToFloatProgram(w, x))
            return false;
    }
    return true;
}

// One row's value: four words, three stub positions and an integer dwell time.
// Rest: the text left after them. Row (when given) gets the row's texts.
bool ReadRowValue(QString Value, TSceRow* Row, QString& Rest)
{
    std::array<double, 3> s;
    if (!CutStubs(Value, s))
        return false;
    QString w;
    int32_t t = 0;
    CutWord(Value, w);
    if (!TryStrToInt(w, t))
        return false;
    if (Row) *Row = SceRow(s[0], s[1], s[2], t);
    Rest = Value;
    return true;
}

QString ReadErrorText(const QString& Section, int n, QString Line)
{
    Line.replace(u'\t', u' ');
    return QStringLiteral("Error reading scenario file at Section \"") + Section + QStringLiteral("\", Row ")
        + QString::number(n) + QStringLiteral(".\r\nError line: \"") + Line
        + QStringLiteral("\"\r\nOperation aborted.");
}

} // namespace

// Whether a line as read is a row, as ReadRowValue judges it, without copying
// a text: the check of the sections that are not kept.
bool RowReads(QStringView Line)
{
    QStringView key;
    CutKey(Line, key, true);
    if (key.isEmpty()) return false;
    QStringView w;
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        CutToken(Line, QChar(u' '), w);
        if (!TryStrToFloatProgram(w, x)) return false;
    }
    int32_t t = 0;
    CutToken(Line, QChar(u' '), w);
    return TryStrToInt(w, t);
}

bool ParseStubRow(const QString& Line, std::array<double, 3>& Pos)
{
    QString value = Line, key;
    CutKey(value, key, true);
    return !key.isEmpty() && CutStubs(value, Pos);
}

namespace {

// What the reader holds of one section while it streams the file: a section may
// stand in several blocks, which read as one.
struct TSceSection {
    bool Info = false;
    bool Kept = true;         // a page kept; past the page limit only checked
    bool Done = false;        // full, or faulty: its further lines are not read
    int Lines = 0;            // lines of the section counted so far
    int Rows = 0;             // rows read
    QSet<QString> Keys;       // keys met while reading, of which the first counts
    bool Faulty = false;
    size_t Index = 0;         // of the pages, in file order
    TScePage Page;
    QStringList Aux;
};

class TSceReader {
public:
    explicit TSceReader(bool ValidateOnly) : validate_(ValidateOnly) {}

    // Every line of the file, in order; false when reading failed.
    bool Read(TIniStream& In)
    {
        TSceSection* cur = nullptr;
        while (In.Next()) {
            if (In.LineKind() == TIniStream::Kind::Header) {
                cur = Enter(In.Section());
                if (!cur || cur->Done) In.SkipBlock();
            } else if (cur && In.LineKind() != TIniStream::Kind::Blank) {
                Take(*cur, In);
                if (cur->Done) In.SkipBlock();
            }
        }
        return !In.Failed();
    }

    bool AnySection() const { return !sections_.empty(); }

    // The result into Sce (unless validating) and Errors; true when no section was faulty.
    bool Finish(TSceFile& Sce, QStringList& Errors)
    {
        TSceFile got;
        got.SceInfo = info_ ? *info_ : Sce.SceInfo;
        for (size_t i = 0; i < order_.size(); ++i) {
            TSceSection& s = sections_[order_[i]];
            if (s.Faulty) continue;
            if (&s == firstPage_) got.AuxilSceStrings = s.Aux;
            got.Pages.push_back(std::move(s.Page));
        }
        QString text = firstError_;
        if (faulty_ > 1)
            text += faulty_ == 2 ? QStringLiteral("\r\n\r\n1 more section of the file is faulty.")
                                 : QStringLiteral("\r\n\r\n%1 more sections of the file are faulty.").arg(faulty_ - 1);
        if (pagesLeftOut_) text += (text.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + ScePageLimitText();
        if (!text.isEmpty()) Errors.append(text);
        if (!validate_) Sce = std::move(got);
        return faulty_ == 0;
    }

private:
    // The section of a header, made when it is met first; null for "[]".
    TSceSection* Enter(const QString& Name)
    {
        if (Name.isEmpty()) return nullptr;
        const QString key = Name.toCaseFolded();
        auto it = sections_.find(key);
        if (it != sections_.end()) return &it->second;
        const bool info = !info_ && Name.compare(SceInfoSection, Qt::CaseInsensitive) == 0;
        // Pages past the limit are not kept, only checked, each block on its
        // own and nothing held after it: what a file of many sections costs
        // stays bounded, and every section of it is checked.
        if (!info && order_.size() >= size_t(SceMaxPages)) {
            pagesLeftOut_ = true;
            spill_ = TSceSection();
            spill_.Kept = false;
            spill_.Page.Caption = Name;
            spill_.Index = order_.size() + spilled_++;
            return &spill_;
        }
        TSceSection& s = sections_[key];
        s.Page.Caption = Name;
        s.Info = info;
        if (s.Info) {
            info_ = SceNoInfo;
        } else {
            s.Index = order_.size();
            order_.push_back(key);
            if (!firstPage_) firstPage_ = &s;
        }
        return &s;
    }

    void Take(TSceSection& S, const TIniStream& In)
    {
        const bool isKey = In.LineKind() == TIniStream::Kind::Key;
        if (S.Info) {
            // The first "SceInfo" is the comment; the rest of the section does not count.
            if (isKey && In.Key().compare(SceInfoKey, Qt::CaseInsensitive) == 0) {
                *info_ = In.Value().isEmpty() ? SceNoInfo : In.Value();
                S.Done = true;
            }
            return;
        }
        if (isKey && S.Kept) {
            // Of keys that repeat in a section only the first counts.
            const QString k = In.Key().toCaseFolded();
            if (S.Keys.contains(k)) return;
            S.Keys.insert(k);
        }
        // A line only checked is judged from its text as it stands, without a
        // copy (the same judgement: the row's key is cut from it as from the
        // key line); a fault is told from the line as read.
        if (!S.Kept && RowReads(In.Text())) {
            ++S.Lines;
            if (++S.Rows >= SceMaxRows) Close(S);
            return;
        }
        TakeRow(S, In.LineAsRead());
    }

    void TakeRow(TSceSection& S, const QString& AsRead)
    {
        ++S.Lines;
        QString value = AsRead, key;
        CutKey(value, key, true);
        TSceRow row;
        QString rest;
        // A row that is only checked is not formatted.
        if (key.isEmpty() || !ReadRowValue(value, S.Kept ? &row : nullptr, rest)) {
            // Only the text of the first faulty page in file order is kept; the
            // others are counted.
            S.Faulty = true;
            ++faulty_;
            if (firstErrorIndex_ < 0 || S.Index < size_t(firstErrorIndex_)) {
                firstErrorIndex_ = qsizetype(S.Index);
                firstError_ = ReadErrorText(S.Page.Caption, S.Lines, AsRead);
            }
            Close(S);
            return;
        }
        if (S.Kept) S.Page.Rows.push_back(row);
        if (&S == firstPage_ && !rest.isEmpty()) S.Aux.append(rest);
        if (++S.Rows >= SceMaxRows) Close(S);
    }

    // No more lines of S are read.
    static void Close(TSceSection& S)
    {
        S.Done = true;
        S.Keys = QSet<QString>();
        if (S.Faulty) {
            S.Page.Rows = {};
            S.Aux.clear();
        }
    }

    bool validate_;
    std::map<QString, TSceSection> sections_;   // by the name as looked up (held in place)
    std::vector<QString> order_;             // the page sections in file order
    const TSceSection* firstPage_ = nullptr;
    std::optional<QString> info_;            // "SceInfo" once the file has its section
    int faulty_ = 0;                         // faulty pages
    qsizetype firstErrorIndex_ = -1;         // the first of them in file order
    QString firstError_;
    bool pagesLeftOut_ = false;
    TSceSection spill_;                      // the block past the page limit being checked
    size_t spilled_ = 0;                     // such blocks met
};

} // namespace

bool ReadSceFile(const QString& FileName, bool ValidateOnly, TSceFile& Sce, QStringList& Errors, bool* NotRead)
{
    Errors.clear();
    if (NotRead) *NotRead = true;
    TIniStream in;
    switch (in.Open(FileName)) {
    case TOpenResult::Missing: Errors.append(SceInvalidText); return false;
    case TOpenResult::Unreadable: Errors.append(CannotReadText(FileName, in.Why())); return false;
    case TOpenResult::Opened: break;
    }
    in.SetLineLimit(SceMaxLineBytes);
    TSceReader reader(ValidateOnly);
    if (!reader.Read(in)) {
        Errors.append(CannotReadText(FileName, in.Why()));
        return false;
    }
    if (!reader.AnySection()) {
        Errors.append(SceInvalidText);
        return false;
    }
    if (NotRead) *NotRead = false;
    return reader.Finish(Sce, Errors);
}
