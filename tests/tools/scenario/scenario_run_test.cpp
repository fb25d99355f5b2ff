// Measured scenario runs and the tuner test against the scripted link: the
// device's record of every measurement command is set by the command's answer.
#include "common/files.h"
#include "common/format.h"
#include "device/device_object.h"
#include "device/measurement_texts.h"
#include "scenario_fixture.h"
#include <QDir>
#include <QToolButton>

namespace {

// Checks measured runs and the tuner test by deciding what the device reports after each
// measurement command. Rec builds a valid record, QueueMeasurement ties it to the answer of the
// next command, and the click on play or the tuner test item then works through the queue before
// it returns. Records are used up strictly in order, so the queue has to match rows times
// measurements per row, plus retries. The tests then compare the written text files line by line,
// along with the messages, beeps and stub moves.
TZresults Rec(double FreD, double Pinc, double Prfl, double Temp, Byte Err, double Rho)
{
    TZresults r;
    r.je_zm = r.zm_ok = true;
    r.FreD = FreD;
    // Fre holds a tenth of FreD: 2.45e9 becomes 245000000, which fits 32 signed bits, while 2.45e9
    // itself would not.
    r.Fre = int32_t(FreD / 10);
    r.Pinc = Pinc;
    r.Prfl = Prfl;
    // The absorbed power follows from the other two, for instance 1000 - 100 = 900 W.
    r.Pabs = Pinc - Prfl;
    r.Temp = Temp;
    r.ErrByte = Err;
    // Both reflection values get the same number, so the expected texts do not depend on which of
    // them is printed.
    r.Rho_m = r.Rho_z = {Rho, 0};
    r.Mag_m = r.Mag_z = Rho;
    return r;
}

// Adds scripted measurements to the scenario window's fixture, with helpers to start a measured
// run and to read back what it wrote.
class Run : public ScenarioFixture {
protected:
    // The next measurement command brings R (or, with Fail, no record at all).
    void QueueMeasurement(const TZresults& R, Byte MotErr = 0, bool Fail = false)
    {
        Ans a = Fail ? Ans::Fail() : Ans::Ok();
        a.Side = [R, MotErr, Fail] {
            // On failure the record is left as it was, while the motor error bits below are set
            // either way.
            if (!Fail) ZmWin->Res = R;
            MotErrBits = MotErr;
        };
        link.Queue("Command", a);
    }
    // The text after the final line break counts as a line of its own, so a file ending in a break
    // gives an empty last entry.
    static QStringList Lines(const QString& Path)
    {
        return QString::fromUtf8(testenv::readFile(Path)).split(QStringLiteral("\r\n"));
    }
    int MeasureCommands() const
    {
        int n = 0;
        // Only commands whose first argument is 85 are counted; others sent under the same name
        // are passed over.
        for (const LinkCall& c : link.CallsOf("Command")) n += c.Args[0] == 85;
        return n;
    }
    // Queues the three answers in the order the run asks for them, then starts it. The
    // measurements must already be queued, since the run is over when the click returns.
    void StartMeasuredRun(const QString& Out, const QString& Comment)
    {
        form->sbMeasure->setChecked(true);
        prompts.QueueButton("&Yes");  // the transform is not active: go on
        prompts.QueueSaveFile(Out);
        prompts.QueueInput(Comment);
        form->sbPlay->click();
    }
    QString TunerTestFile() const
    {
        const QStringList f = QDir(home.path()).entryList({"TTest_*.txt"});
        // No file, or more than one, gives an empty path, so a caller fails instead of reading the
        // wrong file.
        return f.size() == 1 ? home.file(f[0]) : QString();
    }
};

TEST_F(Run, MeasuredRunWritesResultsAndStatisticsWithMeansAndSampleDeviations)
{
    FillRows(2);
    // Three measurements at each of two rows make six commands; the first three belong to row 1.
    form->FMeasPerPosit = 3;
    const TZresults row1[3] = {Rec(2.45e9, 1000, 100, 20, 0, 0.1), Rec(2.451e9, 1100, 100, 21, 0, 0.2),
                               Rec(2.452e9, 1200, 100, 22, 3, 0.3)};
    for (const TZresults& r : row1) QueueMeasurement(r);
    for (int k = 0; k < 3; ++k) QueueMeasurement(Rec(2.45e9, 500, 0, 25, 0, 0.5));
    StartMeasuredRun(home.file("out.txt"), "my run");

    EXPECT_EQ(MeasureCommands(), 6);
    const QStringList res = Lines(home.file("out.txt"));
    ASSERT_GE(res.size(), 9);
    EXPECT_EQ(res[0], "my run (out.txt)");
    EXPECT_EQ(res[1], SaveTxtHeader(true) + "\tPa_kW\tWinTime");
    EXPECT_TRUE(res[2].startsWith(MeasToString(1, row1[0]))) << res[2].toStdString();
    // The absorbed 900 W of the first record is written in kW.
    EXPECT_TRUE(res[2].contains("\t9.0000E-001\t")) << res[2].toStdString();
    // Two heading lines come first, so record 6 is at index 7.
    EXPECT_TRUE(res[7].startsWith(MeasToString(6, Rec(2.45e9, 500, 0, 25, 0, 0.5))));
    EXPECT_EQ(res[8], "");
    EXPECT_TRUE(res[9].startsWith("Start: "));
    EXPECT_EQ(res[10], "Scenario completed");

    // The statistics go beside the results with the extension rkd, one line per scenario row. The
    // deviations divide by n - 1: errors 0, 0, 3 have mean 1 and squares 1 + 1 + 4 = 6, so 6 / 2 =
    // 3 and the root is 1.73; dividing by 3 would give 1.41.
    const QStringList st = Lines(home.file("out.rkd"));
    ASSERT_GE(st.size(), 4);
    EXPECT_EQ(st[0], "my run (out.txt)");
    EXPECT_EQ(st[1], SaveTxtHeader(true) + "\tPa_kW\tdf_MHz\tdMag\tdPi_W\tdPr_W\tdT_C\tdErr\tdMagL\tdPa_W\tWinTime");
    // Pabs 900, 1000, 1100 W; f +0, 1, 2 MHz; |rho| 0.1, 0.2, 0.3; T 20..22; Err 0, 0, 3.
    EXPECT_TRUE(st[2].contains("\t1.0000E+000\t1.000\t0.1000\t100.0000\t0.0000\t1.00\t1.73\t0.1000\t100.0000\t"))
        << st[2].toStdString();
    // Three equal records have no spread, so every deviation is zero and only the mean power
    // remains.
    EXPECT_TRUE(st[3].contains("\t5.0000E-001\t0.000\t0.0000\t0.0000\t0.0000\t0.00\t0.00\t0.0000\t0.0000\t"));
    EXPECT_EQ(st[4], "");
    EXPECT_EQ(st[6], "Scenario completed");
    ASSERT_EQ(prompts.Of(ScriptedPrompts::Kind::TimedMsg).size(), 1u);
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::TimedMsg)[0].Text, "Scenario completed");
    EXPECT_EQ(form->FSceMeasFile, home.file("out.txt"));
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    EXPECT_FALSE(form->SceBezi);
}

TEST_F(Run, StartAndStopLinesGiveTheDateAndTimeWithoutTheTimeZone)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(6, 5, 9));
    // The wall clock is set to a fixed local time, so both the start and the stop can be
    // predicted.
    clock.SetWallMs(at.toMSecsSinceEpoch());
    FillRows(2);
    QueueMeasurement(Rec(2.45e9, 1000, 100, 20, 0, 0.1));
    QueueMeasurement(Rec(2.45e9, 1000, 100, 20, 0, 0.1));
    StartMeasuredRun(home.file("t.txt"), "c");
    const QStringList res = Lines(home.file("t.txt"));
    ASSERT_GE(res.size(), 6);
    EXPECT_EQ(res[4], "");
    const QString line = res[5];
    ASSERT_TRUE(line.startsWith("Start: ")) << line.toStdString();
    EXPECT_FALSE(line.contains(at.timeZoneAbbreviation())) << line.toStdString();
    // The leading zero is left out so that hours written as 6 or as 06 both match; one hit is the
    // start, the other the stop.
    EXPECT_EQ(line.count("6:05:09"), 2) << line.toStdString();
    // Other locales order and name the date parts differently, so the full text is compared only
    // under the C locale.
    if (LocaleFmt().name() == QLatin1String("C")) {
        EXPECT_EQ(line, "Start: 4 Mar 2026 06:05:09  Stop: 4 Mar 2026 06:05:09");
    }
}

TEST_F(Run, AFailedCommandIsAnInvalidMeasurementAndAbortEndsTheRun)
{
    FillRows(5);
    // Row 1 measures well, row 2 fails and succeeds on the retry, and row 3 gives an invalid
    // record and is aborted, so rows 4 and 5 are never reached.
    QueueMeasurement(Rec(2.45e9, 100, 0, 20, 0, 0.1));
    QueueMeasurement({}, 0, true);                       // no record came: asked, never written
    QueueMeasurement(Rec(2.45e9, 200, 0, 20, 0, 0.1));   // the retry
    TZresults invalid = Rec(2.45e9, 300, 0, 20, 0, 0.1);
    // The numbers look good but the flag is off: the flag alone makes the record invalid.
    invalid.zm_ok = false;
    QueueMeasurement(invalid);
    prompts.QueueButton("&Yes");
    prompts.QueueSaveFile(home.file("a.txt"));
    prompts.QueueInput("c");
    prompts.QueueButton("&Retry");
    prompts.QueueButton("&Abort");
    form->sbMeasure->setChecked(true);
    form->sbPlay->click();
    const QStringList res = Lines(home.file("a.txt"));
    EXPECT_TRUE(res[2].startsWith(MeasToString(1, Rec(2.45e9, 100, 0, 20, 0, 0.1))));
    // The retried measurement is number 2, so the failed try used up no number.
    EXPECT_TRUE(res[3].startsWith(MeasToString(2, Rec(2.45e9, 200, 0, 20, 0, 0.1))));
    EXPECT_EQ(res[4], "");
    EXPECT_EQ(res[6], "Scenario aborted");
    EXPECT_FALSE(QFile::exists(home.file("a.rkd")));
    EXPECT_EQ(prompts.MessageTexts().count("Measurement error!\r\nRetry or abort."), 2);
    EXPECT_EQ(prompts.Beeps(), 3);  // two invalid records and the end
    // Four measurements but three moves: a retry measures again where the stubs already stand.
    EXPECT_EQ(Moves().size(), 3u);
}

TEST_F(Run, ACancelledSaveDialogWritesNothing)
{
    FillRows(2);
    form->sbMeasure->setChecked(true);
    prompts.QueueButton("&Yes");
    prompts.QueueSaveFile(QString());
    prompts.QueueButton(0);
    form->sbPlay->click();
    EXPECT_EQ(prompts.MessageTexts().last(), "Procedure aborted.");
    // A cancelled dialog must not replace the remembered file name, which is still the default
    // one.
    EXPECT_EQ(form->FSceMeasFile, "Zuzar01.txt");
    EXPECT_EQ(MeasureCommands(), 0);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
}

TEST_F(Run, AResultsFileWithTheStatisticsExtensionIsNotOverwritten)
{
    FillRows(2);
    // Two measurements per row use up the four queued records and give the run something to
    // average.
    form->FMeasPerPosit = 2;
    for (int k = 0; k < 4; ++k) QueueMeasurement(Rec(2.45e9, 100, 0, 20, 0, 0.1));
    StartMeasuredRun(home.file("r.rkd"), "c");
    // The heading has none of the deviation columns, which shows that this file still holds the
    // results. The statistics would have had the same name, so their extension was added to the
    // full name instead.
    EXPECT_TRUE(Lines(home.file("r.rkd"))[1].endsWith("\tPa_kW\tWinTime"));
    EXPECT_TRUE(QFile::exists(home.file("r.rkd.rkd")));
}

TEST_F(Run, TunerTestEndsAfterElevenPersistingMotorErrors)
{
    FillRows(5);
    link.SetDefault("set_mot", Ans::Fail());  // every move fails
    // The error bits of value 1 appear in the file as Mot1Err, and eleven such records are just
    // enough to end the test.
    for (int k = 0; k < 11; ++k) QueueMeasurement(Rec(2.45e9, 0, 0, 20, 0, 0), 1);
    prompts.QueueButton("&Yes");
    // The first answer starts the test, the second declines to open the user folder at the end.
    prompts.QueueButton("&No");
    form->miTunerTest->trigger();
    EXPECT_EQ(MeasureCommands(), 11);
    const QString file = TunerTestFile();
    ASSERT_FALSE(file.isEmpty());
    const QString end = "Persisting motor errors: Tuner Test aborted.\r\nNumber of motor errors = 11";
    EXPECT_EQ(prompts.MessageTexts().last(), end + "\r\nResults saved to\r\n    " + QFileInfo(file).completeBaseName()
                                                 + ".\r\nOpen User Folder?");
    const QStringList res = Lines(file);
    EXPECT_EQ(res[0], "Tuner Test (" + QFileInfo(file).fileName() + ")");
    EXPECT_EQ(res.filter("\tMot1Err!").size(), 11);
    EXPECT_TRUE(QString::fromUtf8(testenv::readFile(file)).contains(end));
    // The tuner test leaves the measurements per position at 1 and its menu item ready for use
    // again.
    EXPECT_EQ(form->FMeasPerPosit, 1);
    EXPECT_TRUE(form->miTunerTest->isEnabled());
    EXPECT_FALSE(form->fKaTestRunning);
}

TEST_F(Run, TenMotorErrorsDoNotEndTheTestAndTheUserStopsIt)
{
    FillRows(5);
    link.SetDefault("set_mot", Ans::Fail());
    // Ten errors are one short of the limit; the three clean records after them show that the test
    // goes on.
    for (int k = 0; k < 10; ++k) QueueMeasurement(Rec(2.45e9, 0, 0, 20, 0, 0), 2);
    for (int k = 0; k < 3; ++k) QueueMeasurement(Rec(2.45e9, 0, 0, 20, 0, 0));
    TZresults incomplete;  // recorded with empty measurement columns
    Ans stop;
    // The user's stop is pressed while the fourteenth command is being answered, so that
    // measurement is still recorded.
    stop.Side = [&] {
        ZmWin->Res = incomplete;
        MotErrBits = 0;
        form->sbPlay->click();
    };
    link.Queue("Command", stop);
    prompts.QueueButton("&Yes");
    prompts.QueueButton("&No");
    form->miTunerTest->trigger();
    EXPECT_EQ(MeasureCommands(), 14);
    EXPECT_EQ(Moves().size(), 14u);  // rows 1..5, 1..5, 1..4
    const QStringList res = Lines(TunerTestFile());
    EXPECT_EQ(res.filter("\tMot2Err!").size(), 10);
    // A measured run would ask about a record like this, but the tuner test writes it without a
    // question. With two heading lines before it, record 14 is at index 15.
    EXPECT_TRUE(res[15].startsWith(MeasToString(14, incomplete))) << res[15].toStdString();
    // The clean records did not reset the count, which still stands at 10.
    EXPECT_TRUE(prompts.MessageTexts().last().startsWith("Tuner Test ended by user.\r\nNumber of motor errors = 10\r\n"));
}

} // namespace
