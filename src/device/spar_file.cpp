/*
 * Turns the text of an S-parameter file into a list of frequencies in Hz and a parallel list of
 * 2x2 matrices. ReadSParamFile opens the file, splits it into lines and hands them to
 * ParseSParamLines, which walks them once. A '#' header fixes the frequency unit and the column
 * and format of the matrix elements, and the data rows are converted by it, so it must come before
 * them. A bad header or row ends the parse through Fail, and success needs an END line after the
 * rows.
 */
#include "device/spar_file.h"
#include "platform/file_reading.h"
#include "common/physics.h"
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

enum TPart { ptNone, ptRe, ptIm, ptMag, ptLog, ptSwr, ptDeg, ptRad };

// Where one matrix element stands in a row: up to two columns with their formats, in title order.
// Column 0 is the frequency, so 0 in Col means not set.
struct TElemCols {
    int Col[2] = {0, 0};
    TPart Part[2] = {ptNone, ptNone};
    int N = 0;
    void Add(int C, TPart P)
    {
        int k = N < 2 ? N++ : 1;  // a third title replaces the second
        Col[k] = C;
        Part[k] = P;
    }
    static bool IsMag(TPart P) { return P == ptMag || P == ptLog || P == ptSwr; }
    static bool IsPha(TPart P) { return P == ptDeg || P == ptRad; }
    bool Valid() const
    {
        // The two formats must pair up, in either order: RE with IM, or one of MAG, LOG and SWR
        // with one of DEG and RAD. RE with DEG is refused.
        if (N < 2 || Col[0] == 0 || Col[1] == 0 || Col[0] == Col[1]) return false;
        TPart a = Part[0], b = Part[1];
        if ((a == ptRe && b == ptIm) || (a == ptIm && b == ptRe)) return true;
        return (IsMag(a) && IsPha(b)) || (IsPha(a) && IsMag(b));
    }
    // The element from the row's numbers (column 0 is the frequency).
    complex Value(const QList<double>& V) const
    {
        // Call only when Valid() is true, as an unset column would read the frequency. That V is
        // long enough follows from the column count check in ParseSParamLines.
        double x[2] = {V[Col[0]], V[Col[1]]};
        if (Part[0] == ptRe || Part[0] == ptIm) {
            int re = Part[0] == ptRe ? 0 : 1;
            return Cmplx(x[re], x[1 - re]);
        }
        // With the titles DEG then MAG, m is 1: the magnitude comes from x[1] and the phase from
        // x[0].
        int m = IsMag(Part[0]) ? 0 : 1;
        double mag = x[m], pha = x[1 - m];
        TPart mp = Part[m], pp = Part[1 - m];
        if (mp == ptLog) mag = DbToMag(mag);
        else if (mp == ptSwr) mag = VswrToMag(mag);
        if (pp == ptRad) pha = pha * 180.0 / M_PI;
        return MagDegToReIm(Cmplx(mag, pha));
    }
};

struct THeader {
    double Factor = 0;
    int Columns = 0;  // title columns
    TElemCols E[2][2];
    bool Seen = false;
};

QStringList Words(const QString& S)
{
    static const QRegularExpression sep(QStringLiteral("[ \t]+"));
    return S.split(sep, Qt::SkipEmptyParts);
}

QString TabsToSpaces(QString S) { return S.replace(QLatin1Char('\t'), QLatin1Char(' ')); }

// Splits a title such as "S21_DEG" into the element "21", giving I = 1 and J = 0, and the part
// "DEG"; the characters at 0 and 3 are not looked at. The text must be upper case already, as
// ParseHeader makes it. Use I, J and P only after a true result, since a failure can leave them
// unset.
bool ParseTitle(const QString& W, int& I, int& J, TPart& P)
{
    if (W.size() < 5) return false;
    QString el = W.mid(1, 2);
    if (el == QLatin1String("11")) { I = 0; J = 0; }
    else if (el == QLatin1String("12")) { I = 0; J = 1; }
    else if (el == QLatin1String("21")) { I = 1; J = 0; }
    else if (el == QLatin1String("22")) { I = 1; J = 1; }
    else return false;  // no other element of a two-port exists
    QString part = W.mid(4);
    if (part == QLatin1String("RE")) P = ptRe;
    else if (part == QLatin1String("IM")) P = ptIm;
    else if (part == QLatin1String("MAG")) P = ptMag;
    else if (part == QLatin1String("LOG")) P = ptLog;
    else if (part == QLatin1String("SWR")) P = ptSwr;
    else if (part == QLatin1String("DEG")) P = ptDeg;
    else if (part == QLatin1String("RAD")) P = ptRad;
    else return false;
    return true;
}

bool ParseHeader(const QString& Rest, THeader& H)
{
    H = THeader();
    H.Seen = true;
    QStringList w = Words(Rest.trimmed().toUpper());
    if (w.isEmpty()) return false;
    const QString& u = w[0];
    if (u == QLatin1String("HZ")) H.Factor = 1;
    else if (u == QLatin1String("KHZ")) H.Factor = 1e3;
    else if (u == QLatin1String("MHZ")) H.Factor = 1e6;
    else if (u == QLatin1String("GHZ")) H.Factor = 1e9;
    else return false;
    bool lastValid = true;
    for (int k = 1; k < w.size(); ++k) {
        int i, j;
        TPart p;
        lastValid = ParseTitle(w[k], i, j, p);
        // Columns is raised before it is used, so the first known title gets column 1, next to the
        // frequency in column 0. An unknown title takes no column number.
        if (lastValid) H.E[i][j].Add(++H.Columns, p);
    }
    // S11 and S22 must both be complete, while one of S12 and S21 is enough, because the row code
    // copies it to the other. lastValid speaks for the final title only.
    return lastValid && H.Factor != 0 && H.E[0][0].Valid() && H.E[1][1].Valid() &&
           (H.E[0][1].Valid() || H.E[1][0].Valid());
}

// Numbers up to the first word that is not one.
QList<double> Numbers(const QString& Line)
{
    QList<double> v;
    for (const QString& w : Words(Line)) {
        bool ok = false;
        double d = w.toDouble(&ok);
        if (!ok || !std::isfinite(d)) break;
        v.append(d);
    }
    return v;
}

// Rows gathered before the error stay in the returned record, so a caller has to go by Loaded and
// not by whether ff is empty.
TSParFile Fail(TSParFile& R, const QString& Text)
{
    R.Loaded = false;
    R.ErrorText = Text;
    return R;
}

} // namespace

TSParFile ParseSParamLines(const QStringList& Lines)
{
    TSParFile R;
    if (Lines.size() < 2)
        return Fail(R, QStringLiteral("Less than 2 lines in source file: Nlines=") +
                           QString::number(Lines.size()) + CrLf +
                           QStringLiteral("Consult Help for correct file structure.") + CrLf + CrLf +
                           QStringLiteral("Input file analysis aborted."));
    THeader H;
    bool loaded = false;
    bool inBlock = false;
    for (int idx = 0; idx < Lines.size(); ++idx) {
        QString line = Lines[idx].trimmed();
        // Tested before the other markers, so that a '#' or END inside a braced remark has no
        // effect. The line with the closing brace is dropped whole.
        if (inBlock) {
            if (line.contains(QLatin1Char('}'))) inBlock = false;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('!'))) continue;
        if (line.startsWith(QLatin1Char('{'))) {
            inBlock = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            // A new header discards the rows before it and asks for its own END, so of several
            // blocks the last one is the result. Info is kept.
            R.ff.clear();
            R.SS.clear();
            loaded = false;
            if (!ParseHeader(line.mid(1), H))
                return Fail(R, QStringLiteral("Incorrect or insufficient header in Line ") +
                                   QString::number(idx) + QStringLiteral(":") + CrLf +
                                   QStringLiteral("    ") + TabsToSpaces(line) + CrLf + CrLf +
                                   QStringLiteral("Consult Help for correct file structure.") +
                                   CrLf + CrLf + QStringLiteral("Procedure aborted."));
            continue;
        }
        if (line.startsWith(QLatin1Char('*'))) {
            QString kv = line.mid(1);
            // A semicolon starts a remark: "*Info = Load A ; note" gives the key "INFO" and the
            // text "Load A". Other keys are ignored.
            int sc = kv.indexOf(QLatin1Char(';'));
            if (sc >= 0) kv.truncate(sc);
            int eq = kv.indexOf(QLatin1Char('='));
            QString key = (eq >= 0 ? kv.left(eq) : kv).trimmed().toUpper();
            if (key == QLatin1String("INFO") && eq >= 0) R.Info = kv.mid(eq + 1).trimmed();
            continue;
        }
        if (line.left(3).toUpper() == QLatin1String("END")) {
            loaded = !R.ff.empty();
            continue;
        }
        // A data row; before any header there is no column to match.
        QList<double> v = Numbers(line);
        // Eight titles need nine numbers, the frequency included. Without a header want is 0,
        // which is tested on its own below because a line without numbers would match it.
        int want = H.Seen ? H.Columns + 1 : 0;
        if (v.size() != want || want == 0)
            return Fail(R, QStringLiteral("Conflict between column count obtained from header and "
                                          "data count in Line ") +
                               QString::number(idx) + QStringLiteral(":") + CrLf +
                               QStringLiteral("   Header count = ") + QString::number(want) + CrLf +
                               QStringLiteral("   Data count = ") + QString::number(v.size()) +
                               CrLf + QStringLiteral("   Line = ") + TabsToSpaces(line) + CrLf +
                               QStringLiteral("May be due to incorrect file structure or incorrect "
                                              "decimal separator.") +
                               CrLf +
                               QStringLiteral("  - Decimal separator must be POINT not comma for "
                                              "file analysis.") +
                               CrLf + QStringLiteral("  - Consult Help for correct file structure.") +
                               CrLf + CrLf + QStringLiteral("Record analysis aborted."));
        TSmatrix m{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (H.E[i][j].Valid()) m.S[i][j] = H.E[i][j].Value(v);
        // A reciprocal two-port may give only one of S12 and S21.
        if (!H.E[0][1].Valid()) m.S[0][1] = m.S[1][0];
        // At most one of the two copies takes place, as ParseHeader lets through only headers with
        // at least one of these elements.
        if (!H.E[1][0].Valid()) m.S[1][0] = m.S[0][1];
        // ff and SS grow together, so equal indices belong to one row. A frequency of 2.45 under
        // GHZ is stored as 2.45e9.
        R.ff.push_back(v[0] * H.Factor);
        R.SS.push_back(m);
    }
    R.Loaded = loaded;
    if (!loaded)
        R.ErrorText = QStringLiteral("No valid data found or END statement missing.\r\n"
                                     "Consult Help for correct file structure.");
    return R;
}

TSParFile ReadSParamFile(const QString& FileName)
{
    QFile f(FileName);
    if (QString why; OpenRegularFile(f, why, SParMaxFileBytes) != TOpenResult::Opened) {
        TSParFile R;
        R.ErrorText = QStringLiteral("Cannot open file ") + FileName + QStringLiteral("\r\n") + why;
        return R;
    }
    QString text = QString::fromLatin1(f.readAll());
    // CR LF stands first in the pattern; otherwise the pair would count as two line ends and the
    // empty lines between would shift the line numbers in the error texts.
    static const QRegularExpression eol(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(eol);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
    return ParseSParamLines(lines);
}
