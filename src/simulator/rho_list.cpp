/*
 * Writes a numbered, tab-separated list of reflection coefficients laid out on circles or a square
 * grid, and reads such lists back into records. One row counter runs through the chosen pattern
 * and the match row, so the numbering has no gaps. Reading is a single walk over the lines: a
 * header fixes the columns and the frequency unit, the rows under it are collected, and an end
 * line passes the finished record to the caller. Rows therefore count only between an accepted
 * header and its end.
 */
#include "simulator/rho_list.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/string_conversion.h"
#include "simulator/two_port.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

void HzToMHzText(QString& S, double F)
{
    // QString::number ignores the system locale, so the separator is a point everywhere.
    S = QString::number(F / 1e6, 'f', 3);
}

namespace {

void AddRow(QStringList& Out, int& N, const QString& Freq, const complex& Z)
{
    Out << Format("%d\t%s\t%.4f\t%.4f", {++N, Freq, Z.re, Z.im});
}

void Circles(const TRhoListParams& P, QStringList& Out, int& N)
{
    const int dR = P.R2 < P.R1 ? -1 : 1;
    const int dA = P.Clockwise ? -1 : 1;
    double a1 = P.A1, a2 = P.A2, arc = 360;
    bool full = true;
    if (P.Segment) {
        // Going clockwise swaps the ends, so arc is the width of the segment in the chosen
        // direction and dA alone carries the sign.
        arc = WrapAngle(0, 1, P.Clockwise ? a1 - a2 : a2 - a1);
        // Different ends that wrap onto one point (0 and 360) mean the whole circle.
        full = arc == 0 && P.A1 != P.A2;
        if (full) arc = 360;
    } else {
        a1 = 0;
        a2 = 360;
    }
    int sign = 1;
    double base = a1;
    // The count is rounded, so the last circle can pass R2: from 0 to 100 in steps of 60 gives
    // Round(1.67) + 1 = 3 circles, at 0, 60 and 120.
    const int64_t circles = Round(std::abs(P.R2 - P.R1) / double(P.dR)) + 1;
    for (int64_t k = 0; k < circles; ++k) {
        const double r = P.R1 + double(k) * P.dR * dR;
        if (r < 0) break;  // a descending run ends at the centre
        // Arc length divided by dR keeps neighbours on a circle about as far apart as the circles
        // themselves. With dR 50, a full circle at r = 50 gets Round(6.28) = 6 points, 60 degrees
        // apart.
        int64_t m = Round(arc * M_PI / 180 * r / P.dR);
        // A full circle leaves out its end point, which would repeat the first; an open arc needs
        // m + 1 points to include both ends. When m is 0, as at the centre, one point is written
        // and m becomes 1 to keep the division below valid.
        const int64_t points = m == 0 ? 1 : (full ? m : m + 1);
        if (m == 0) m = 1;
        for (int64_t j = 0; j < points; ++j) {
            const double angle = double(j) * arc / double(m) * dA * sign + base + P.Rot;
            AddRow(Out, N, P.FreqText, MagDegToReIm(Cmplx(r / 1000, angle)));
        }
        // Every other circle runs backwards from the opposite end, so the path moves on to the
        // next radius near the angle where it stopped instead of jumping back to a1.
        if (P.Shuttle) {
            sign = -sign;
            base = base == a1 ? a2 : a1;
        }
    }
}

void Grid(const TRhoListParams& P, QStringList& Out, int& N)
{
    const int r1 = std::min(P.R1, P.R2), r2 = std::max(P.R1, P.R2);
    // Integer division keeps the outermost grid line within r2: 700 / 50 gives 14, so u and v run
    // from -14 to 14.
    const int b = r2 / P.dR;
    for (int u = -b; u <= b; ++u)
        for (int v = -b; v <= b; ++v) {
            const complex z = Cmplx(u * P.dR / 1000.0, v * P.dR / 1000.0);
            const complex md = ReImToMagDeg(z);
            // The margin of 1 mU on both sides keeps points lying exactly on a border from being
            // lost to floating-point rounding.
            if (md.re < (r1 - 1) / 1000.0 || md.re > (r2 + 1) / 1000.0) continue;
            // With Clockwise off a point is dropped when the arc test fails, with it on when the
            // test succeeds. The angle is tested before Rot is applied, so Rot turns the finished
            // sector as a whole.
            if (P.Segment && AngleInArcDeg(P.A2, md.im, P.A1) == P.Clockwise) continue;
            AddRow(Out, N, P.FreqText, CRotDeg(z, P.Rot));
        }
}

} // namespace

QStringList CreateRhoList(const TRhoListParams& P)
{
    QStringList out{QStringLiteral("# No\tMHz\tRfl_Re\tRfl_Im")};
    int n = 0;
    // A step of zero would divide by zero in both patterns; such a list holds no pattern rows.
    if (P.dR > 0) {
        if (P.Circ) Circles(P, out, n);
        else Grid(P, out, n);
    }
    if (P.AddMatch) AddRow(out, n, P.FreqText, Cmplx(0, 0));
    out << QStringLiteral("End");
    return out;
}

namespace {

enum TColumn { colNo, colFreq, colRe, colIm, colMag, colLog, colSwr, colDeg, colRad };

// Words follows the order of the numbers in a data row, so one index serves both. Factor stays at
// 1e6, meaning MHz, unless a unit word replaces it.
struct THeader {
    std::vector<TColumn> Words;
    double Factor = 1e6;
};

bool HeaderWord(const QString& W, THeader& H)
{
    static const struct { const char* text; TColumn col; double factor; } known[] = {
        {"NO", colNo, 0}, {"HZ", colFreq, 1}, {"KHZ", colFreq, 1e3}, {"MHZ", colFreq, 1e6},
        {"GHZ", colFreq, 1e9}, {"RFL_RE", colRe, 0}, {"RFL_IM", colIm, 0}, {"RFL_MAG", colMag, 0},
        {"RFL_LOG", colLog, 0}, {"RFL_SWR", colSwr, 0}, {"RFL_DEG", colDeg, 0}, {"RFL_RAD", colRad, 0}};
    for (const auto& k : known)
        if (W.compare(QLatin1String(k.text), Qt::CaseInsensitive) == 0) {
            H.Words.push_back(k.col);
            if (k.col == colFreq) H.Factor = k.factor;
            return true;
        }
    return false;
}

// The position of the first component when a matching second one follows it.
int ComponentColumn(const THeader& H)
{
    int first = -1;
    // The last magnitude or real-part column wins. For "No MHz Rfl_Mag Rfl_Deg" the result is 2,
    // and the angle must stand at 3.
    for (int i = 0; i < int(H.Words.size()); ++i)
        if (H.Words[i] == colRe || H.Words[i] == colMag || H.Words[i] == colLog || H.Words[i] == colSwr) first = i;
    if (first < 0 || first + 1 >= int(H.Words.size())) return -1;
    const TColumn a = H.Words[first], b = H.Words[first + 1];
    const bool ok = a == colRe ? b == colIm : (b == colDeg || b == colRad);
    return ok ? first : -1;
}

QString Shown(const QString& Line)
{
    QString s = Line;
    return s.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kAbortAll = QStringLiteral("Record analysis aborted: Press Abort to skip all records.");

// One walk through a rho list: comments and "*INFO" lines, header lines, data
// rows, and the ends of records, each a step of its own.
class TRhoListReader {
public:
    TRhoListReader(std::vector<TRhoRecord>& Records, const TRhoListError& Error) : records_(Records), error_(Error) {}

    // False when the user aborted the analysis.
    bool Read(const QStringList& Lines)
    {
        const int last = int(Lines.size()) - 1;
        for (int idx = 0; idx <= last; ++idx) {
            const QString line = Lines[idx].trimmed();
            // Comments are filtered first, so a header or "End" inside a braced block has no
            // effect.
            if (SkipComment(line)) continue;
            if (line.startsWith(QLatin1Char('*'))) {
                ReadInfo(line);
                continue;
            }
            if (line.startsWith(QLatin1Char('#'))) {
                if (!ReadHeader(line, idx)) return false;
                continue;
            }
            if (line.toUpper().startsWith(QLatin1String("END")) || idx == last) {
                EndRecord();
                continue;
            }
            // After a bad header or a faulty row the rest of the record is passed over silently,
            // so the user gets one error per record rather than one per row.
            if (!valid_ || faulty_) continue;
            if (!ReadDataRow(line, idx)) return false;
        }
        return true;
    }

private:
    // Empty lines, "!" lines and "{ ... }" blocks, which may span lines.
    bool SkipComment(const QString& Line)
    {
        if (inComment_) {
            // Text after the closing brace on the same line is dropped with the comment.
            if (Line.contains(QLatin1Char('}'))) inComment_ = false;
            return true;
        }
        if (Line.isEmpty() || Line.startsWith(QLatin1Char('!'))) return true;
        if (Line.startsWith(QLatin1Char('{'))) {
            inComment_ = !Line.contains(QLatin1Char('}'));
            return true;
        }
        return false;
    }

    void ReadInfo(const QString& Line)
    {
        QString value = Line.mid(1), key;
        CutKey(value, key, true);
        if (key.compare(QLatin1String("INFO"), Qt::CaseInsensitive) == 0) info_ = value;
    }

    // A header line; false when the user aborted at its error.
    bool ReadHeader(const QString& Line, int Index)
    {
        // A new header starts the record afresh: rows not closed by "End" are dropped.
        rec_ = TRhoRecord{};
        // Set again only once every header check has passed, so each early return leaves the
        // following rows ignored.
        valid_ = false;
        head_ = THeader{};
        for (const QString& w : Line.mid(1).split(Gaps(), Qt::SkipEmptyParts))
            if (head_.Words.size() < 4) HeaderWord(w, head_);
        faulty_ = false;
        if (head_.Words.size() < 3)
            return !error_(QStringLiteral("Incorrect header column count in Line ") + QString::number(Index) + ":" +
                           kCrLf + "    " + Shown(Line) + kCrLf + kCrLf + "Consult Help for correct file structure." +
                           kCrLf + kCrLf + kAbortAll);
        comp_ = ComponentColumn(head_);
        if (comp_ < 0)
            return !error_(QStringLiteral("Incorrect header - indicates no valid data.\r\nConsult Help for correct "
                                          "file structure.\r\n\r\nData ignored: Press Abort to skip all records."));
        valid_ = true;
        return true;
    }

    // A data row of a valid record; false when the user aborted at its error.
    bool ReadDataRow(const QString& Line, int Index)
    {
        std::vector<double> nums;
        int count = 0;
        // Counting stops at the first word that is not a number, so trailing text is tolerated.
        // Numbers beyond the fourth are still counted, though not stored, so that surplus columns
        // show up as a conflict.
        for (const QString& w : Line.split(Gaps(), Qt::SkipEmptyParts)) {
            double x;
            if (!TryStrToFloatDot(w, x)) break;
            ++count;
            if (nums.size() < 4) nums.push_back(x);
        }
        // Equality with the header, which has three or four words, guarantees that nums[1] and
        // both component positions exist below.
        if (count != int(head_.Words.size())) {
            faulty_ = true;
            return !error_(
                QStringLiteral("Conflict between column count obtained from header and data count in Line ") +
                QString::number(Index) + ":" + kCrLf + "   Header count = " + QString::number(head_.Words.size()) +
                kCrLf + "   Data count = " + QString::number(count) + kCrLf + "   Line = " + Shown(Line) + kCrLf +
                "May be due to incorrect file structure or incorrect decimal separator." + kCrLf +
                "  - Decimal separator must be POINT not comma for file analysis." + kCrLf +
                "  - Consult Help for correct file structure." + kCrLf + kCrLf + kAbortAll);
        }
        // The frequency is the second number of the row, whatever the header names there.
        rec_.Freq.push_back(nums[1] * head_.Factor);
        rec_.Rho.push_back(Coefficient(nums[size_t(comp_)], nums[size_t(comp_) + 1]));
        return true;
    }

    // The row's two components in the header's form as a coefficient.
    complex Coefficient(double A, double B) const
    {
        const TColumn kind = head_.Words[size_t(comp_)], second = head_.Words[size_t(comp_) + 1];
        if (kind == colRe) return Cmplx(A, B);
        // ComponentColumn admits only four kinds, so what remains here is the standing wave ratio.
        const double mag = kind == colMag ? A : (kind == colLog ? DbToMag(A) : VswrToMag(A));
        const double deg = second == colDeg ? B : B * 180 / M_PI;
        return MagDegToReIm(Cmplx(mag, deg));
    }

    // "End" or the last line: a record with rows and without a faulty row is kept.
    void EndRecord()
    {
        if (valid_ && !faulty_ && !rec_.Rho.empty()) {
            rec_.Info = info_;
            records_.push_back(rec_);
        }
        // Clearing both makes a repeated "End" harmless and requires a new header before more rows
        // are taken.
        rec_ = TRhoRecord{};
        valid_ = false;
    }

    static const QRegularExpression& Gaps()
    {
        static const QRegularExpression gaps(QStringLiteral("[ \t]+"));
        return gaps;
    }

    // Both references belong to the caller and must outlive the reader.
    std::vector<TRhoRecord>& records_;
    const TRhoListError& error_;
    THeader head_;
    TRhoRecord rec_;
    // Not cleared between records: one "*INFO" line applies to all later records until another
    // replaces it.
    QString info_;
    bool valid_ = false, faulty_ = false, inComment_ = false;
    // Index into both the header words and the row's numbers; used only while valid_ is true.
    int comp_ = -1;
};

} // namespace

bool ParseRhoList(const QStringList& Lines, std::vector<TRhoRecord>& Records, const TRhoListError& Error)
{
    return TRhoListReader(Records, Error).Read(Lines);
}
