#include "device/scenario_file.h"
#include "common/format.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"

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
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString& s : sections)
        ini.EraseSection(s);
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
// Rest: the text left after them.
bool ReadRowValue(QString Value, TSceRow& Row, QString& Rest)
{
    std::array<double, 3> s;
    if (!CutStubs(Value, s))
        return false;
    QString w;
    int32_t t = 0;
    CutWord(Value, w);
    if (!TryStrToInt(w, t))
        return false;
    Row = SceRow(s[0], s[1], s[2], t);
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

bool ParseStubRow(const QString& Line, std::array<double, 3>& Pos)
{
    QString value = Line, key;
    CutKey(value, key, true);
    return !key.isEmpty() && CutStubs(value, Pos);
}

bool ReadSceFile(const QString& FileName, bool ValidateOnly, TSceFile& Sce, QStringList& Errors)
{
    Errors.clear();
    const TIniFile ini(FileName);
    QStringList sections;
    ini.ReadSections(sections);
    if (sections.isEmpty()) {
        Errors.append(SceInvalidText);
        return false;
    }
    TSceFile got;
    got.SceInfo = Sce.SceInfo;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (sections[i].compare(SceInfoSection, Qt::CaseInsensitive) == 0) {
            got.SceInfo = ini.ReadString(sections[i], SceInfoKey, SceNoInfo);
            if (got.SceInfo.isEmpty())
                got.SceInfo = SceNoInfo;
            sections.removeAt(i);
            break;
        }
    }
    bool ok = true;
    for (qsizetype si = 0; si < sections.size(); ++si) {
        TScePage page;
        page.Caption = sections[si];
        QStringList aux;
        // Every line counts, so that one without a key makes the section faulty.
        QStringList lines;
        ini.ReadSectionLines(sections[si], lines);
        QString bad;
        int n = 0;
        for (const QString& asRead : lines) {
            if (int(page.Rows.size()) >= SceMaxRows)
                break;
            ++n;
            QString value = asRead, key;
            CutKey(value, key, true);
            TSceRow row;
            QString rest;
            if (key.isEmpty() || !ReadRowValue(value, row, rest)) {
                bad = ReadErrorText(sections[si], n, asRead);
                break;
            }
            page.Rows.push_back(row);
            if (si == 0 && !rest.isEmpty())
                aux.append(rest);
        }
        if (!bad.isEmpty()) {
            Errors.append(bad);
            ok = false;
            continue;
        }
        if (si == 0)
            got.AuxilSceStrings = aux;
        got.Pages.push_back(std::move(page));
    }
    if (!ValidateOnly)
        Sce = std::move(got);
    return ok;
}
