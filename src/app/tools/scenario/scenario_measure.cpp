// The measured scenario run and the tuner test of the scenario window: every
// row is measured FMeasPerPosit times into a results file, with a statistics
// file of per-row means and deviations when more than one record is taken.
#include "app/tools/file_commands/file_commands.h"
#include "platform/atomic_save.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/results_files/results_text.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/files.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/about_texts.h"
#include "device/bilin_transf.h"
#include "device/command_frame.h"
#include "device/command_reports.h"
#include "device/device_object.h"
#include "device/measurement_texts.h"
#include "device/plane_ext.h"
#include "device/record_waits.h"
#include "device/setup_stamp.h"
#include "device/standard_timeout.h"
#include "device/sweeps.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>
#include <cmath>

namespace {

// Drives one measured play from start to end: RunMeasuredScenario prepares the device, opens the
// files, then row by row moves the stubs, measures and writes, and at the end closes the files and
// reports. The steps share FMeasPerPosit, ZelArray, Out1 and Out2, while a TRunCounters passed by
// reference carries the numbering and the stop conditions between them. Records travel from
// ZmWin->Res through TakeRecord into ZelArray and Out1, and from ZelArray through RowStatistics
// into Statis and Out2. miTunerTestClick enters the same run with fKaTestRunning set, which
// changes how invalid records and motor errors are handled.
constexpr Byte CmdMeasure = 85, RespOneRecord = 1;

QDateTime WallNow() { return QDateTime::fromMSecsSinceEpoch(CurrentClock().WallMs()); }

// Local date and time as days since 30 December 1899 with the fraction of the day.
double LocalDayNumber(const QDateTime& T)
{
    // The whole part counts calendar days and the fraction comes from the local clock reading: 1
    // January 1900, 18:00 gives 2 + 0.75 = 2.75.
    return double(QDate(1899, 12, 30).daysTo(T.date())) + T.time().msecsSinceStartOfDay() / 86400000.0;
}

void PutLine(QFile* F, const QString& Line)
{
    // A null file is skipped, so callers can write to Out2 without asking whether this run has a
    // statistics file. The line end is written explicitly because the files are opened without
    // text translation.
    if (F) F->write((Line + QStringLiteral("\r\n")).toUtf8());
}

// Arithmetic mean and sample deviation with divisor n - 1: the values 1, 2, 3 give mean 2 and
// deviation 1. An empty input yields 0 for both, and a single value yields itself with deviation
// 0, which avoids dividing by zero.
void MeanDev(const std::vector<double>& X, double& Mean, double& Dev)
{
    const size_t n = X.size();
    Mean = 0;
    Dev = 0;
    if (n == 0) return;
    for (double v : X) Mean += v;
    Mean /= double(n);
    if (n < 2) return;
    double s = 0;
    for (double v : X) s += (v - Mean) * (v - Mean);
    Dev = std::sqrt(s / double(n - 1));
}

// The statistics file of a results file: the extension "rkd"; a results file
// that already has it keeps it whole, so that one file never replaces the other.
QString StatisticsName(const QString& Results)
{
    // The suffix is compared without regard to case: "a.txt" becomes "a.rkd", "a" becomes "a.rkd",
    // and "A.RKD" becomes "A.RKD.rkd".
    const QFileInfo fi(Results);
    if (fi.suffix().compare(QStringLiteral("rkd"), Qt::CaseInsensitive) == 0) return Results + QStringLiteral(".rkd");
    const QString base = fi.suffix().isEmpty() ? Results : Results.left(Results.size() - fi.suffix().size() - 1);
    return base + QStringLiteral(".rkd");
}

// One record of the selected device into ZmWin->Res; false when none came.
// Sim: the simulator's, whose model answers without a record.
bool MeasureOne(bool Sim)
{
    int32_t nrx = 0;
    const int32_t r = zm_command(CmdMeasure, nullptr, 0, nrx, RespOneRecord, -1);
    // With the simulator three things must succeed in this order: the command, the reception of
    // the data and its decoding into Res. A failure at one step skips the later ones.
    if (Sim)
        // The model answers commands without records: the record is taken from it.
        return r == 0 && rcv_zm_data(GetMeaTout(-1)) && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res);
    return r == 0;
}

} // namespace

// Expects ZelArray to hold the complete set of the current row's records, because every element
// enters the means, valid or not.
void TKaSceForm::RowStatistics()
{
    // The columns are members that keep the previous row's values, so they are emptied before the
    // new row is collected.
    for (auto& s : xx) s.clear();
    for (auto& s : Rho) s.clear();
    for (const TZresults& r : ZelArray) {
        xx[f].push_back(r.FreD);
        xx[pi].push_back(r.Pinc);
        xx[pr].push_back(r.Prfl);
        xx[pa].push_back(r.Pabs);
        xx[t].push_back(r.Temp);
        xx[e].push_back(r.ErrByte);
        Rho[ri].push_back(r.Rho_m);
        Rho[rl].push_back(r.Rho_z);
    }
    for (size_t i = 0; i < xx.size(); ++i) MeanDev(xx[i], MeanF[i], DeviF[i]);
    // Rho is collected as real and imaginary parts, but the mean comes back as magnitude and
    // degrees. That is why .re is copied to a Mag field and .im to a Pha field below.
    for (size_t i = 0; i < Rho.size(); ++i) CMeanDev(Rho[i], MeanC[i], RDeviC[i], cfReIm, cfMagDeg);
    Statis.je_zm = true;
    Statis.FreD = MeanF[f];
    Statis.Pinc = MeanF[pi];
    Statis.Prfl = MeanF[pr];
    Statis.Temp = MeanF[t];
    // The mean error byte must become an integer again. In the default rounding mode halves go to
    // the even neighbour, so a mean of 2.5 is stored as 2.
    Statis.ErrByte = Byte(std::nearbyint(MeanF[e]));
    Statis.Mag_m = MeanC[ri].re;
    Statis.Pha_m = MeanC[ri].im;
    Statis.Mag_z = MeanC[rl].re;
    Statis.Pha_z = MeanC[rl].im;
}

// Runs its steps in a fixed order and stops at the first failure, whose number err is also the
// index of its message in texts. Nothing is undone on failure: a sweep or device already stopped
// stays stopped.
bool TKaSceForm::PrepareTest()
{
    static const char* const texts[] = {"", "Sending of individual samples must be switched off",
                                        "Zelto could not be stopped", "Autotuning could not be switched off",
                                        "All Stubs Home procedure failed"};
    int err = 0;
    const TZmWin& dev = *Device();
    const TWaveform wf = dev.VarPar.Waveform;
    TKaPic* view = OpenToolWindow<TKaPic>(tfKaPic);
    if ((wf == wfRectified && dev.Rectif.Bsamples) || (wf == wfPulsed && dev.Pulsed.Bsamples)) err = 1;
    if (!err) {
        // A sweep still running in the program is ended before the device itself is told to stop.
        if (Sweeping()) Run()->KonciSweep();
        if (zm_run_stop_dlg(true, 0, -1, true) != 0) err = 2;
    }
    if (!err) {
        // The flag is remembered before the command so that a refused switch-off leaves
        // AtunPar.IsOn as it was.
        const Byte was = AtunPar.IsOn;
        const int32_t r = set_autotune(0);
        if (r == 0) {
            if (view) view->ShowAutotuneState();
        } else {
            ShowCmdResult(QStringLiteral("Autotune ON/OFF"), r);
            AtunPar.IsOn = was;
            err = 3;
        }
    }
    // Homing goes through the tuner view; when that window could not be opened the step is skipped
    // and does not count as an error.
    if (!err && view && view->AllStubsHome() != 0) err = 4;
    if (err) ErrorBox(QString(), Format("Error %d: %s.\r\nProcedure aborted.", {err, texts[err]}));
    return err == 0;
}

bool TKaSceForm::OpenOutputFiles()
{
    // Kept so that a failed open puts the earlier name back. Cancelling the dialog needs no
    // restoring, since the member is assigned only after a name was accepted.
    const QString previous = FSceMeasFile;
    if (fKaTestRunning) {
        FSceMeasFile = UserDir + QStringLiteral("TTest") + StampSuffix(true, WallNow()) + QStringLiteral(".txt");
    } else {
        QString name = QFileInfo(FSceMeasFile).fileName();
        // A bare file name without a slash has no folder of its own, so the dialog then starts in
        // the user folder.
        const QString dir = FSceMeasFile.contains(QLatin1Char('/')) ? QFileInfo(FSceMeasFile).path() : UserDir;
        if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Prepare Output Files"), dir,
                                          QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                          QStringLiteral("txt"), name)) {
            ShowMessage(QStringLiteral("Procedure aborted."));
            return false;
        }
        FSceMeasFile = name;
    }
    Out1 = std::make_unique<QFile>(FSceMeasFile);
    QString why;
    bool ok = OpenForSaving(*Out1, QIODevice::WriteOnly | QIODevice::Truncate, &why);
    // The second file exists only when a row has several records; with one record per row Out2
    // stays null and the writes to it do nothing.
    if (ok && FMeasPerPosit > 1) {
        Out2 = std::make_unique<QFile>(StatisticsName(FSceMeasFile));
        ok = OpenForSaving(*Out2, QIODevice::WriteOnly | QIODevice::Truncate, &why);
        if (!ok) why = Out2->fileName() + QStringLiteral(": ") + why;
    } else if (!ok) {
        why = FSceMeasFile + QStringLiteral(": ") + why;
    }
    if (!ok) {
        // Both files are dropped together, so a run never starts with a results file but without
        // its required statistics file.
        Out1.reset();
        Out2.reset();
        FSceMeasFile = previous;
        ErrorBox(QString(), Format("Error %d: Output files could not be created.\r\nProcedure aborted.", {4})
                                + QStringLiteral("\r\n") + why);
    }
    return ok;
}

void TKaSceForm::WriteEndBlock(QFile* Out, const QString& StartText, const QString& EndText)
{
    if (!Out) return;
    PutLine(Out, Format("\r\nStart: %s  Stop: %s", {StartText, LocaleDateTimeText(WallNow())}));
    PutLine(Out, EndText);
    PutLine(Out, GetSaveTxtInfo());
    PutLine(Out, QString());
    // Written directly, not through PutLine, so no extra line end follows the stamp text.
    Out->write(StampText().toUtf8());
}

void TKaSceForm::RunMeasuredScenario()
{
    TZmWin& dev = *Device();
    if (!fKaTestRunning && !(dev.BiTr && dev.BiTr->Active())
        && !AskYesNo(QStringLiteral("Transformation of input reflection coefficient is not active.\r\nContinue")))
        return;
    // Puts the decimal separator back on every way out, including the early returns below when the
    // preparation fails or the user cancels.
    struct SeparatorGuard {
        QChar old = DecimalSeparator();
        ~SeparatorGuard() { SetDecimalSeparator(old); }
    } separatorGuard;
    if (settings_) SetDecimalSeparator(settings_->SeparForTxtSave);
    // Sized once for the run: TakeRecord stores by index and relies on FMeasPerPosit elements
    // being present.
    ZelArray.assign(size_t(FMeasPerPosit), TZresults{});
    // The order matters: opening truncates existing files, so it happens only after the device
    // preparation has succeeded.
    if (!PrepareTest() || !OpenOutputFiles()) return;
    TPositSGrid* g = ActiveGrid();
    WriteRunHeaders();

    // A tuner test repeats the rows until it is stopped, while an ordinary measured run starts
    // with cycling off.
    sbCyclic->setChecked(fKaTestRunning);
    EnableSceControls(false);
    PrepareLastSweep(*g);
    TRunCounters c;
    g->SetSelectedRow(1);
    g->IteratedRow = 1;
    g->Playing = true;
    g->ScrollToRow(0);
    const QString startText = LocaleDateTimeText(WallNow());
    do {
        // The preparation and the row's move wait on the device: another device
        // selected meanwhile gets neither this row nor its measurements (a stop
        // of the play button still takes effect after the row).
        if (!OnPlayDevice()) break;
        ShowPlayProgress(g, c.Pass);
        c.MoveResult = PlayRow(g, !fKaTestRunning);
        if (!OnPlayDevice()) break;
        // Taken once after the move, so all records of the row and its statistics line carry the
        // same time and can be matched between the two files.
        const double stamp = LocalDayNumber(WallNow());
        MeasureRow(c, stamp);
        // An aborted row gets no statistics line, because ZelArray may still hold records of the
        // row before it.
        if (!c.Aborted && FMeasPerPosit > 1) WriteRowStatistics(g->IteratedRow, stamp);
        if (c.Aborted || c.Persisting) break;
        NextPlayedRow(g, c.Pass);
    } while (g->IteratedRow <= g->LastRow && PlayGoesOn() && !c.Aborted);
    EndPlay(g, false);
    if (displays_) displays_->RedrawAll();
    // The last sweep was resized for this run, so its normal number of points is set again.
    if (dev.LastSwp) dev.LastSwp->SetNwanted(dev.PtsPerSwp);

    const QString endText = RunEndText(*g, c);
    const QString writeError = CloseOutputFiles(startText, endText);
    // Restored already here, before the messages, so that they appear with the user's own
    // separator; the guard repeating it later changes nothing.
    SetDecimalSeparator(separatorGuard.old);
    CurrentPrompts().Beep();
    ReportRunEnd(endText, writeError);
}

void TKaSceForm::WriteRunHeaders()
{
    if (fKaTestRunning) {
        FSceMeasInfo = QStringLiteral("Tuner Test");
    } else {
        // The dialog edits a copy, so cancelling keeps the previous comment and the run goes on.
        QString info = FSceMeasInfo;
        if (CurrentPrompts().InputQuery(QStringLiteral("Enter Comment"), QStringLiteral("Comment :"), info))
            FSceMeasInfo = info;
    }
    const QString first = Format("%s (%s)", {FSceMeasInfo, QFileInfo(FSceMeasFile).fileName()});
    PutLine(Out1.get(), first);
    PutLine(Out1.get(), SaveTxtHeader(true) + QStringLiteral("\tPa_kW\tWinTime"));
    PutLine(Out2.get(), first);
    // These columns must stay in the order in which WriteRowStatistics formats its values. The
    // five "_sc" columns appear only when auxiliary strings are present.
    PutLine(Out2.get(), SaveTxtHeader(true) + QStringLiteral("\tPa_kW\tdf_MHz\tdMag\tdPi_W\tdPr_W\tdT_C\tdErr\tdMagL\tdPa_W")
                            + (AuxilSceStrings.isEmpty() ? QString() : QStringLiteral("\tMag_sc\tDg_sc\tf_sc\tRe_sc\tIm_sc"))
                            + QStringLiteral("\tWinTime"));
}

// The last sweep takes every record of the run, with the current plane extension.
void TKaSceForm::PrepareLastSweep(const TPositSGrid& G)
{
    TZmWin& dev = *Device();
    if (!dev.LastSwp) return;
    dev.LastSwp->Init(dev.PlaneExt ? dev.PlaneExt->Value() : 0);
    // Room for one pass through the rows: 20 rows with 3 records each ask for 60 points.
    dev.LastSwp->SetNwanted(G.LastRow * FMeasPerPosit);
    dev.LastSwp->Clear();
}

void TKaSceForm::MeasureRow(TRunCounters& C, double Stamp)
{
    for (int k = 0; k < FMeasPerPosit && !C.Aborted; ++k) {
        // Counted per wanted record, not per attempt, so retries leave no gaps: with 3 records per
        // row, the second row has numbers 4 to 6.
        ++C.MeasNo;
        // Outside a tuner test an invalid record is measured again until it is valid or the user aborts.
        while (!TakeRecord(k, C, Stamp) && !fKaTestRunning && !C.Aborted) {
        }
    }
}

bool TKaSceForm::TakeRecord(int K, TRunCounters& C, double Stamp)
{
    // A command that brought no record is an invalid measurement: the
    // previous record is never judged or written again.
    TZresults rec = MeasureOne(Profile().IsSim()) ? ZmWin->Res : TZresults{};
    QString mark;
    // Only the three lowest bits are used, one for each motor.
    const Byte motErr = Tuner().MotErrBits & 7;
    if (fKaTestRunning && motErr) {
        ++C.MotErrCount;
        QString motors;
        // Bit numbers become motor numbers starting at 1: motErr 5 has bits 0 and 2 set and gives
        // "Mot13Err!".
        for (int b = 0; b < 3; ++b)
            if (motErr & (1 << b)) motors += QString::number(b + 1);
        mark = Format("\tMot%sErr!", {motors});
    }
    // A tuner test writes invalid records too, so each measurement leaves a line; otherwise only
    // valid ones reach the file and the statistics.
    if (rec.zm_ok || fKaTestRunning) {
        if (rec.je_zm) {
            if (auto* w = OpenToolWindow<TZeResForm>(tfZeRes)) w->Napln(&rec);
            if (auto* w = OpenToolWindow<TZeSmallForm>(tfZeSmall)) w->Napln(&rec);
        }
        ZelArray[size_t(K)] = rec;
        PutLine(Out1.get(), MeasToString(C.MeasNo, rec) + TunToString(true)
                                + Format("\t%1.5e", {rec.Pabs / 1000}) + Format("\t%1.8f%s", {Stamp, mark}));
        // The record the link received into the program's buffer.
        if (Device()->LastSwp && rec.je_zm) Device()->LastSwp->Add(ZmWin->Mdo);
    } else {
        CurrentPrompts().Beep();
        // The result is the index of the pressed button, so everything except 1, Retry, ends the
        // run.
        if (CurrentPrompts().MessageDlg(QString(), QStringLiteral("Measurement error!\r\nRetry or abort."),
                                        MsgKind::Error, {BtnAbort, BtnRetry}) != 1)
            C.Aborted = true;
    }
    // Comes after the line is written, so the record describes the stubs before they are sent
    // home.
    if (fKaTestRunning) WatchMotors(motErr, C);
    return rec.zm_ok;
}

// A tuner test sends the stubs home after a motor error and gives up when the errors persist.
void TKaSceForm::WatchMotors(Byte MotErr, TRunCounters& C)
{
    if (!MotErr) {
        C.Consecutive = 0;
        return;
    }
    if (TKaPic* v = OpenToolWindow<TKaPic>(tfKaPic)) C.MoveResult = v->AllStubsHome();
    ++C.Consecutive;
    // Both conditions are needed: at least 11 records in a row with a motor error, and a last move
    // that failed. A successful homing lets the test continue however long the series is.
    if (C.MoveResult != 0 && C.Consecutive > 10) C.Persisting = true;
}

void TKaSceForm::WriteRowStatistics(int Row, double Stamp)
{
    RowStatistics();
    // The row number takes the place of the record number. Powers are scaled from W to kW and the
    // frequency deviation from Hz to MHz, so 1500000 becomes 1.500.
    QString line = MeasToString(Row, Statis) + TunToString(true)
        + Format("\t%1.5e\t%1.3f\t%1.4f\t%1.4f\t%1.4f\t%1.2f\t%1.2f\t%1.4f\t%1.4f",
                 {MeanF[pa] / 1000, DeviF[f] / 1000000, RDeviC[ri], DeviF[pi], DeviF[pr], DeviF[t], DeviF[e],
                  RDeviC[rl], DeviF[pa]});
    // Rows count from 1 and the list from 0; the size check keeps a short list from being read
    // past its end.
    if (AuxilSceStrings.size() >= Row) line += QLatin1Char('\t') + AuxilSceStrings[Row - 1];
    PutLine(Out2.get(), line + Format("\t%1.8f", {Stamp}));
}

QString TKaSceForm::RunEndText(const TPositSGrid& G, const TRunCounters& C) const
{
    if (fKaTestRunning)
        return Format("%s\r\nNumber of motor errors = %d",
                      {C.Persisting ? "Persisting motor errors: Tuner Test aborted." : "Tuner Test ended by user.",
                       C.MotErrCount});
    return G.IteratedRow < G.LastRow ? QStringLiteral("Scenario aborted") : QStringLiteral("Scenario completed");
}

// Writes the end lines and closes both files; the first write error, if any.
QString TKaSceForm::CloseOutputFiles(const QString& StartText, const QString& EndText)
{
    WriteEndBlock(Out1.get(), StartText, EndText);
    WriteEndBlock(Out2.get(), StartText, EndText);
    QString writeError;
    // The errors must be read before the reset below destroys the file objects. The results file
    // is asked first, so its error wins when both failed.
    for (QFile* o : {Out1.get(), Out2.get()})
        if (o && o->error() != QFileDevice::NoError && writeError.isEmpty()) writeError = o->errorString();
    Out1.reset();
    Out2.reset();
    return writeError;
}

void TKaSceForm::ReportRunEnd(const QString& EndText, const QString& WriteError)
{
    if (!WriteError.isEmpty()) ErrorBox(QString(), QStringLiteral("I/O error: ") + WriteError);
    if (fKaTestRunning) {
        if (AskYesNo(EndText + Format("\r\nResults saved to\r\n    %s.\r\nOpen User Folder",
                                      {QFileInfo(FSceMeasFile).completeBaseName()}))
            && items_)
            TriggerOpenUserFolder(*items_);
    } else {
        ShowTimedMsg(EndText, 1500);
    }
}

void TKaSceForm::miTunerTestClick()
{
    // Index 0 is the Yes button; any other result leaves all settings untouched.
    if (CurrentPrompts().MessageDlg(
            QString(),
            QStringLiteral("Tuner Test sets tuning stubs repeatedly according to Scenario,\r\nretrieves data from Zelto "
                           "and stores them to a text file.\r\nThe test should be performed without microwave power."
                           "\r\n\r\nEnd the process using Scenario Play/Stop button.\r\nContinue?\r\n"),
            MsgKind::Confirmation, {BtnYes, BtnNo}) != 0)
        return;
    // One record per row also means that no statistics file is created.
    FMeasPerPosit = 1;
    fKaTestRunning = true;
    miTunerTest->setEnabled(false);
    SetMeasure(true);
    sbPlay->setChecked(true);
    // Checking a button from code does not emit its clicked signal, so the handler is called
    // directly, after the test flag and measuring are set.
    sbPlayClick();
}
