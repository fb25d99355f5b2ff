/*
 * Checks the text file that a sweep is saved to, first by calling the writer directly and then
 * through the main window's menu and toolbar items. The direct test builds the whole expected file
 * from the same header, info and stamp functions as the program and compares it byte for byte, for
 * both decimal separators. The dialog test runs one window through a chain of saves, where each
 * step relies on the path and file left by the one before. The decimal separator is state shared
 * by the whole program, so both tests check that it is back to a point.
 */
#include "app/tools/results_files/save_results.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "device/about_texts.h"
#include "device/measurement_texts.h"
#include "device/setup_stamp.h"
#include "results_fixture.h"
#include <QAction>
#include <cerrno>
#include <cstring>
#include "support/test_env.h"
#include "support/qstring_printer.h"

namespace {

// The info and stamp texts are formatted with the current decimal separator, so it is switched for
// this call only and the expected tail matches a file written with Sep.
QString Tail(QChar Sep)
{
    ScopedDecimalSeparator s(Sep);
    return GetSaveTxtInfo() + "\r\n\r\n" + StampText();
}

} // namespace

class ResultsTextTest : public ResultsFixture {};

TEST_F(ResultsTextTest, FileIsByteExactWithPointAndComma)
{
    Started();
    FillSweep();
    struct Case {
        QChar sep;
        bool preTrig;
        QString lines;
    };
    // The numbers follow from FillSweep: 0.5 and 0.25 give the magnitude sqrt(0.3125) = 0.5590 and
    // the angle 26.565 degrees. The sixth column is the squared magnitude times the fifth, so the
    // second row has 0.078125 * 2 = 0.15625.
    const Case cases[] = {
        {'.', false,
         "1\t0.000\t0.5590\t26.565\t1.0000E+000\t3.1250E-001\t0.0\t0\t0.0000\t0.000\t0.000\t0.000\t0.000\t0\t0\t45356.59393519\r\n"
         "2\t0.000\t0.2795\t153.435\t2.0000E+000\t1.5625E-001\t0.0\t0\t0.0000\t0.000\t0.000\t0.000\t0.000\t0\t0\t45356.59393519\r\n"},
        {',', true,
         "1\t0,000\t0,5590\t26,565\t1,0000E+000\t3,1250E-001\t0,0\t0\t0,0000\t0,000\t0,000\t0,000\t0,000\t0\t0\t45356,59393519\r\n"
         "2\t0,000\t0,2795\t153,435\t2,0000E+000\t1,5625E-001\t0,0\t0\t0,0000\t0,000\t0,000\t0,000\t0,000\t0\t0\t45356,59393519\r\n"},
    };
    for (const Case& c : cases) {
        const QString path = home.file(QStringLiteral("res.txt"));
        TSaveTxtOptions o;
        o.Separ = c.sep;
        o.ShowPreTrig = c.preTrig;
        o.PreTrig = 7;
        ASSERT_EQ(SaveAsTxt(*ZmWin, path, QStringLiteral("My comment"), o), 0);
        EXPECT_EQ(DecimalSeparator(), QChar('.')) << "the separator is back after writing";
        // The "Saved:" time is read again here, so the comparison needs the clock to give the same
        // second as during the save.
        const QString expected = "My comment\r\n" + SaveTxtHeader(true) + "\tWinTime\r\n" + c.lines + "\r\nSaved: "
                                 + LocaleDateTimeText(UtcNow().toLocalTime()) + "\r\n"
                                 + (c.preTrig ? Tail(c.sep).replace("\r\n\r\n[Analyzer", "\r\nPreTrig = 7\r\n\r\n[Analyzer")
                                              : Tail(c.sep));
        EXPECT_EQ(testenv::readFile(path), expected.toLatin1()) << "separator " << c.sep.toLatin1();
    }
    EXPECT_TRUE(QString(testenv::readFile(home.file("res.txt"))).contains("Fdelta_MHz=0"));
}

TEST_F(ResultsTextTest, SaveResultsDialogCases)
{
    TForm1* f = Started();
    ASSERT_TRUE(f->StartUpFinished());
    EXPECT_TRUE(f->Item("miSaveResults")->isEnabled()) << f->PendingItems().join(",").toStdString();
    // No sweep: the error and nothing else.
    prompts.QueueButton("&OK");
    f->Item("miSaveResults")->trigger();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"No measured data available"});

    FillSweep();
    f->Settings().TxtFilCmnt = "old comment";
    const QString good = home.file("good.txt");
    prompts.QueueSaveFile(good);
    prompts.QueueInputCancel();   // the file is still written, with the previous comment
    f->Item("sbSaveRes")->trigger();
    EXPECT_EQ(f->Settings().SaveAsTxtPath, good);
    EXPECT_TRUE(testenv::readFile(good).startsWith("old comment\r\n"));

    const QString bad = UncreatablePath("bad.txt");
    prompts.QueueSaveFile(bad);
    prompts.QueueInput("new");
    prompts.QueueButton("&OK");
    f->Item("miSaveResults")->trigger();
    // The text, and the reason after it.
    const QString head = "File \"" + bad + "\" cannot be opened: ";
    EXPECT_TRUE(prompts.MessageTexts().last().startsWith(head)) << prompts.MessageTexts().last().toStdString();
    // The reason's wording is left to the system; it only must not be empty.
    EXPECT_GT(prompts.MessageTexts().last().size(), head.size());
    EXPECT_EQ(f->Settings().SaveAsTxtPath, good) << "a failed save keeps the previous path";
    EXPECT_FALSE(QFileInfo::exists(bad));
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    // The first trigger, without a sweep, never got as far as asking for a file name, so index 1
    // is the save that failed.
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].Caption, "Save as TXT");
    EXPECT_EQ(saves[1].Filter, "Text file (*.txt)|*.txt|Any file (*.*)|*.*");
    EXPECT_EQ(saves[1].InitialDir, home.path());
    EXPECT_EQ(saves[1].Value, "good.txt");
    {
        // A full disk: the old file stays and the box says why.
        const QByteArray before = testenv::readFile(good);
        prompts.QueueSaveFile(good);
        prompts.QueueInput("on a full disk");
        prompts.QueueButton("&OK");
        {
            // The limit holds only inside this block, so the checks after it read the disk under
            // normal conditions.
            testenv::FullDisk full(16);
            f->Item("miSaveResults")->trigger();
        }
        EXPECT_EQ(prompts.MessageTexts().last(),
                  "File \"" + good + "\" cannot be opened: " + QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(testenv::readFile(good), before);
    }
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    CloseWith(NoSave);
}
