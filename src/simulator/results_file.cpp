/*
 * Turns the text of a results file into rows for the model to replay. ReadResultsFile loads the
 * whole file, unifies its line ends and passes the lines to ParseResultsText, which skips
 * everything before a known header. The header decides whether a time column is expected, and the
 * numbers of each later line then fill one row.
 */
#include "simulator/results_file.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "platform/file_reading.h"
#include <QFile>

namespace {

const QString kHead1 = QStringLiteral(
    "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2");
const QString kHead2 = QStringLiteral(
    "No\tTime_s\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2");

QString Shown(const QString& S) { return QString(S).replace(QLatin1Char('\t'), QLatin1Char(' ')); }

} // namespace

bool ParseResultsText(const QStringList& Lines, std::vector<TFileResults>& Rows, QString& ErrText)
{
    if (Lines.size() < 2) {
        ErrText = QStringLiteral("Less than 2 lines in source file: Nlines=") + QString::number(Lines.size()) +
                  "\r\n" + "Consult Help for correct file structure." + "\r\n" + "\r\n" + "Procedure aborted.";
        return false;
    }
    bool header = false, withTime = false;
    for (const QString& raw : Lines) {
        QString line = raw.trimmed();
        QString up = line.toUpper();
        // A line that starts with "NO" in any letter case is taken as a header, so a remark such
        // as "Note" ends the reading with an error.
        if (up.startsWith(QLatin1String("NO"))) {
            if (up == kHead1.toUpper() || up == kHead2.toUpper()) {
                withTime = up == kHead2.toUpper();
                header = true;
                // A repeated header drops the rows gathered so far and sets the column layout
                // anew.
                Rows.clear();
                continue;
            }
            ErrText = QStringLiteral("Incorrect Header (letter case irrelevant)\r\nShould be: \r\n") +
                      Shown(kHead1.toUpper()) + "\r\n" + "or: " + "\r\n" + Shown(kHead2.toUpper()) +
                      "\r\n" + "Is: " + "\r\n" + Shown(line) + "\r\n" + "Procedure aborted.";
            return false;
        }
        if (!header || line.isEmpty()) continue;
        QString rest = line, word;
        TFileResults* row = nullptr;
        for (int w = 0; !rest.isEmpty(); ++w) {
            CutWord(rest, word);
            double v = 0;
            // The first word that is not a number ends the line; a row already started keeps its
            // initial values in the remaining fields.
            if (!TryStrToFloatDot(word, v)) break;
            int k = w;
            if (withTime) {
                if (k == 1) continue;  // the time column is not used
                // With a time column, word 2 (f_MHz) becomes k = 1, so both layouts share the
                // cases below.
                if (k > 1) --k;
            }
            if (k == 0) {
                // k is 0 only for the first word, so a line adds at most one row and row stays
                // valid until the line ends.
                Rows.push_back(TFileResults{});
                row = &Rows.back();
                continue;
            }
            switch (k) {
            case 1: row->f_MHz = v; break;
            case 2: row->Mag = v; break;
            case 3: row->Pha_dg = v; break;
            case 4: row->Pi_W = v * 1000; break;
            case 5: row->Pr_W = v * 1000; break;
            case 6: row->Temp_C = v; break;
            // Limited before rounding: 300 gives 255 and -2 gives 0, so the cast to Byte cannot
            // wrap.
            case 7: row->Err = Byte(Clamp64(0, Round(ClampD(0, v, 255)), 255)); break;
            case 8: row->MagL = v; break;
            case 9: row->PhaL_dg = v; break;
            case 10: case 11: case 12: row->St_mm[size_t(k - 10)] = v; break;
            default: break;  // MS1 and MS2 are not read
            }
        }
    }
    return true;
}

bool ReadResultsFile(const QString& Path, std::vector<TFileResults>& Rows, QString& ErrText)
{
    QFile f(Path);
    if (QString why; OpenRegularFile(f, why, ResultsFileMaxBytes) != TOpenResult::Opened) {
        ErrText = CannotReadText(Path, why);
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    // The pair goes first; replacing the lone CR first would turn each CR LF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line end closing the file leaves an empty last item, which would count towards the
    // two-line minimum.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return ParseResultsText(lines, Rows, ErrText);
}
