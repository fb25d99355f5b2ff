// The scenario maker's analysis of the list and its scenario rows: for every
// listed coefficient the tuner model finds the stubs that present it.
#include "common/format.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/bilin_transf.h"
#include "device/device_object.h"
#include "device/scenario_file.h"
#include "simulator/make_sce_form.h"
#include "simulator/model_window.h"
#include "simulator/rho_list.h"
#include "simulator/two_port.h"
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const TBilinTransf* ActiveTransform()
{
    return ZmWin && ZmWin->BiTr && ZmWin->BiTr->Active() ? ZmWin->BiTr.get() : nullptr;
}

// The autotune settings that would bend the stub search away from a plain match.
struct TSavedSearch {
    Word Targ = 0, Toler = 0;
    Byte Hyst = 0;
};

} // namespace

QStringList TMakeSceForm::MemoLines(const QPlainTextEdit* M)
{
    // A final line break ends the last line and opens no new one.
    QString text = M->toPlainText();
    if (text.isEmpty()) return {};
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool TMakeSceForm::BuildScenario(bool Append)
{
    const QStringList lines = ListLines();
    if (lines.size() < 2) {
        ErrorBox(QString(), QStringLiteral("Less than 2 lines in source file: Nlines=") + QString::number(lines.size()) +
                                kCrLf + "Consult Help for correct file structure." + kCrLf + kCrLf +
                                "Procedure aborted.");
        return false;
    }
    std::vector<TRhoRecord> recs;
    const bool whole = ParseRhoList(lines, recs, [](const QString& Msg) {
        return CurrentPrompts().MessageDlg(QString(), Msg, MsgKind::Error, {BtnOK, BtnAbort}, 0) == 1;
    });
    int32_t dwell = 500;
    if (!TryStrToInt(edDwell->text().trimmed(), dwell)) dwell = 500;
    // The comment runs on from record to record until a new "*INFO" replaces it.
    QString comment, lastInfo;
    int records = 0;
    for (const TRhoRecord& r : recs) {
        if (records == 0 || r.Info != lastInfo) comment = r.Info;
        lastInfo = r.Info;
        ++records;
        if (!comment.isEmpty()) comment += QStringLiteral(". ");
        if (lbFile->text() == NoFile) comment += CreatedListInfo();
        WriteSceRecord(records, comment, Append, r.Rho, r.Freq, dwell);
    }
    if (!whole) return false;
    if (records == 0) {
        ErrorBox(QString(), QStringLiteral("No valid data found.\r\nConsult Help for correct file structure."));
    } else if (records > 1) {
        CurrentPrompts().MessageDlg(QString(),
                                    Format("Source data contain more than one record (%d).", {records}) +
                                        (Append ? QStringLiteral("\r\nAll records have been appended.")
                                                : QStringLiteral("\r\nOnly the last record has been used.")),
                                    MsgKind::Information, {BtnOK});
    }
    return records > 0;
}

void TMakeSceForm::WriteSceRecord(int Page, const QString& Info, bool Append, const std::vector<complex>& Rho,
                                  const std::vector<double>& Freq, int Dwell)
{
    if (!Mdl) {
        ErrorBox(QString(), QStringLiteral("No tuner model - no scenario can be made."));
        return;
    }
    TTunerModel& tm = Mdl->Model.Tuner;
    TTunerDescr& d = tm.D;
    TTunerState& st = tm.St;
    const TSavedSearch saved{st.AtunPar.Targ_mU, st.AtunPar.Toler_mU, d.SrchStp.HystDg};
    st.AtunPar.Targ_mU = 0;
    st.AtunPar.Toler_mU = 0;
    d.SrchStp.HystDg = 0;
    tm.KA_MdlDerivedData();

    QStringList out = MemoLines(meOut);
    if (!Append || out.size() < 3) {
        const TTunBasicPar& b = d.TunSendPar.Basic;
        const QString head = Format("%s V%d.%d/%d. Transf=", {b.IntMdl, int(b.ModelNo), int(b.ModifNo), int(b.SerNum)});
        const TBilinTransf* t = ActiveTransform();
        const QString transf = t ? QFileInfo(t->Path).fileName() : QStringLiteral("NO");
        out = QStringList{QStringLiteral("[Scenario Info]"),
                          Format("SceInfo = %s%s. %s", {head, transf, Info.trimmed()}), SceMakerHeader(Page)};
        NumberOfDataLines = 0;
    } else {
        out[1] = Format("%s Add %s ", {out[1].trimmed(), Info.trimmed()});
        // The closing match of the scenario so far would stop in the middle.
        std::array<double, 3> pos{};
        if (ParseStubRow(out.last(), pos) && pos[0] == 0 && pos[1] == 0 && pos[2] == 0) {
            out.removeLast();
            NumberOfDataLines = std::max(0, NumberOfDataLines - 1);
        }
    }

    const TBilinTransf* t = ActiveTransform();
    const double mmPerStep = d.TunMotChar.MmPerStep;
    const size_t n = std::min(Rho.size(), Freq.size());
    for (size_t i = 0; i < n; ++i) {
        const complex& rho = Rho[i];
        if (cbSkipMatches->isChecked() && CAbs(rho) < 0.001 && i != 0 && i + 1 != n) continue;
        ++NumberOfDataLines;
        tm.KA_FillFreqPars(Freq[i]);
        const complex rhoL = t ? t->TransformInputToLoad(rho, Freq[i]) : rho;
        // The tuner presents rho where it matches the conjugate load, seen through the output line.
        complex x = CConj(rhoL);
        CRot(x, 2 * tm.Dv.Theta[3]);
        tm.KA_AutoTun(x);
        const complex md = ReImToMagDeg(rho);
        QString fText;
        HzToMHzText(fText, Freq[i]);
        out << SceMakerLine(NumberOfDataLines, st.StubTarg[3] * mmPerStep, st.StubTarg[2] * mmPerStep,
                            st.StubTarg[1] * mmPerStep, Dwell, md.re, md.im, fText, rho.re, rho.im);
    }

    st.AtunPar.Targ_mU = saved.Targ;
    st.AtunPar.Toler_mU = saved.Toler;
    d.SrchStp.HystDg = saved.Hyst;
    // Sets the targets back to the positions: making a scenario moves no stub.
    tm.KA_MdlDerivedData();
    meOut->setPlainText(out.join(QLatin1Char('\n')));
}
