// The maker's scenario side: "Make Sce" and "Add Sce" on made and typed
// lists, the analysis errors answered OK or Abort, and the list and scenario
// files, the saved scenario read back by the scenario file reader.
#include "device/scenario_file.h"
#include "maker_fixture.h"
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

// Drives the maker as a user would: a list goes into meIn, typed, made or loaded, "Make Sce" or
// "Add Sce" turns it into tab-separated rows in meOut, and the tests compare that memo, the saved
// files and the log of scripted prompts. Answers to boxes and dialogs must be queued before the
// click that opens them. The log keeps growing through a test, so tests with several cases
// remember its size first and look at what was added. Rows() and HeadOfInfo() split the memo into
// what depends on the list and what depends on the device identity.
class MakerScenario : public MakerFixture {
protected:
    // Built from the identity at the time of the call, so no test needs fixed device numbers. The
    // text ends in a space because the list's own comment follows directly; for a list without one
    // this head is the whole line.
    QString HeadOfInfo() const
    {
        // Each arg() fills the lowest marker left, so the order of the four calls must stay the
        // order of %1 to %4.
        const TTunBasicPar& b = D.TunSendPar.Basic;
        return QStringLiteral("SceInfo = %1 V%2.%3/%4. Transf=NO. ")
            .arg(b.IntMdl).arg(b.ModelNo).arg(b.ModifNo).arg(b.SerNum);
    }
    // The rows of the scenario memo (after its three head lines).
    QStringList Rows() const { return Lines(maker->meOut).mid(3); }
};

// Groups: 1 row number, 2 to 4 the stub positions, 5 the dwell, 6 and 7 magnitude and degrees, 8
// the frequency in MHz, 9 and 10 the real and imaginary part. The "=" is a field of its own, so
// from 2 on a group's number is also its index in row.split('\t'), while group 1 is field 0.
const QRegularExpression RowForm(QStringLiteral(
    "^(\\d+)\\t=\\t(\\d+\\.\\d{3})\\t(\\d+\\.\\d{3})\\t(\\d+\\.\\d{3})\\t(\\d+)\\t(\\d\\.\\d{3})\\t(-?\\d+\\.\\d{2})\\t"
    "(\\d+\\.\\d{3})\\t(-?\\d\\.\\d{4})\\t(-?\\d\\.\\d{4})$"));

TEST_F(MakerScenario, MakeSceWritesOneRowPerCoefficientOfTheMadeList)
{
    Pattern("0", "50", "50", true);
    // This dwell must come back as group 5 of each row.
    Type(maker->edDwell, "750");
    Click(maker->bCreateRho);
    // Taken before "Make Sce", so the rows are compared with the list as it went in.
    const QStringList list = Lines(maker->meIn);
    Click(maker->bMakeSce);
    const QStringList out = Lines(maker->meOut);
    // Fatal, because the next lines index the three head lines.
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out[0], "[Scenario Info]");
    EXPECT_EQ(out[1], HeadOfInfo() + "0 to 50 step 50 mU. Rot=0 dg.");
    EXPECT_EQ(out[2], "[Page1]");
    // The centre, six points at 50 mU and the match: all rows, numbered from 1.
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 8);
    for (int i = 0; i < rows.size(); ++i) {
        const QRegularExpressionMatch m = RowForm.match(rows[i]);
        // Also fatal: without a match the captured texts are empty, and every check below would
        // fail without telling why.
        ASSERT_TRUE(m.hasMatch()) << rows[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), i + 1);
        EXPECT_EQ(m.captured(5), "750");
        EXPECT_EQ(m.captured(8), "2450.000");
        // The coefficient as listed: its real and imaginary part end the row.
        const QStringList item = list[i + 1].split('\t');
        EXPECT_EQ(m.captured(9), item[2]) << i;
        EXPECT_EQ(m.captured(10), item[3]) << i;
        // A pair of stubs matches: stub 1 or stub 3 stays out.
        EXPECT_TRUE(m.captured(2) == "0.000" || m.captured(4) == "0.000") << rows[i].toStdString();
    }
    EXPECT_EQ(maker->NumberOfDataLines, 8);
    EXPECT_TRUE(prompts.Log().empty());
    // Making a scenario computes stub positions for eight coefficients, yet it may not leave the
    // model with a target that differs from where its stubs are.
    EXPECT_EQ(mdl->Model.Tuner.St.StubTarg, mdl->Model.Tuner.St.StubPos) << "no stub of the model moved";
    EXPECT_EQ(mdl->Model.Tuner.St.AtunPar.Toler_mU, TTunerState::Defaults().AtunPar.Toler_mU) << "restored";
}

// Four of the six rows count as zero: 1, 3, 6 and also 4, whose 0.0005 is half a mU. With the
// check box set, 3 and 4 go and 6 - 2 = 4 rows stay. If 0.0005 did not count as a match, five
// would stay.
TEST_F(MakerScenario, SkipMatchesKeepsOnlyTheFirstAndTheLastZero)
{
    SetList({"# No MHz Rfl_Re Rfl_Im", "1 2450 0 0", "2 2450 0.2 0.1", "3 2450 0 0", "4 2450 0.0005 0", "5 2450 0.3 -0.1",
             "6 2450 0 0", "End"});
    struct Case { bool skip; int rows; };
    // Both cases use the same list without clearing the scenario: "Make Sce" replaces the memo,
    // otherwise the second case would find 4 + 6 rows.
    for (const Case c : {Case{true, 4}, Case{false, 6}}) {
        SetCheck(maker->cbSkipMatches, c.skip);
        Click(maker->bMakeSce);
        EXPECT_EQ(Rows().size(), c.rows) << "skip " << c.skip;
    }
}

// The first list gives two rows, the second of them a match. Adding two more gives 2 - 1 + 2 = 3,
// because a match at the seam is dropped while the new rows go on under the same page.
TEST_F(MakerScenario, AddSceContinuesThePageAndDropsTheClosingMatch)
{
    SetList({"*INFO = first", "# No MHz Rfl_Re Rfl_Im", "1 2450 0.2 0.1", "2 2450 0 0", "End"});
    maker->lbFile->setText("list.txt");  // a loaded list: no pattern in the comment
    Click(maker->bMakeSce);
    ASSERT_EQ(Rows().size(), 2);
    const QString match = Rows().last();
    std::array<double, 3> pos{};
    // Must be fatal: pos starts as zeros, so if the row could not be parsed the later comparison
    // with {0, 0, 0} would pass without having tested anything.
    ASSERT_TRUE(ParseStubRow(match, pos));
    SetList({"*INFO = second", "# No MHz Rfl_Mag Rfl_Deg", "1 2450 0.4 30", "2 2450 0.3 -60", "End"});
    Click(maker->bAddSce);
    const QStringList out = Lines(maker->meOut);
    // The head stands once. The *INFO text of each list follows with a full stop and a space, the
    // added one after the word "Add".
    EXPECT_EQ(out[1], HeadOfInfo() + "first. Add second. ");
    EXPECT_EQ(out[2], "[Page1]");
    const QStringList rows = Rows();
    ASSERT_EQ(pos, (std::array<double, 3>{0, 0, 0})) << "a match takes every stub out";
    ASSERT_EQ(rows.size(), 3) << "the closing match of the first scenario went";
    // The added rows are renumbered to follow on: the new list's own 1 and 2 become 2 and 3, since
    // the dropped match frees its number.
    for (int i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i].startsWith(QString::number(i + 1) + "\t=\t")) << i;
    // The second list is given in magnitude and degrees, the row ends in real and imaginary part:
    // 0.3 * cos(-60) = 0.1500 and 0.3 * sin(-60) = -0.2598.
    EXPECT_TRUE(rows.last().endsWith("\t0.1500\t-0.2598")) << rows.last().toStdString();
}

TEST_F(MakerScenario, SeveralRecordsMakeTheLastOrAppendAll)
{
    // The two records differ in unit and in the form of the coefficient, so each must be read by
    // its own header and not by the first one.
    SetList({"# No MHz Rfl_Re Rfl_Im", "1 2450 0.1 0.2", "2 2450 0.3 0.1", "End", "# No GHz Rfl_Mag Rfl_Deg",
             "1 2.45 0.5 45", "End"});
    struct Case { bool append; const char* box; const char* page; int rows; };
    // "Make Sce" keeps the one row of the second record, under [Page2]. "Add Sce" puts both
    // records, 2 + 1 rows, under a single [Page1].
    const Case cases[] = {
        {false, "Source data contain more than one record (2).\r\nOnly the last record has been used.", "[Page2]", 1},
        {true, "Source data contain more than one record (2).\r\nAll records have been appended.", "[Page1]", 3},
    };
    for (const Case& c : cases) {
        // Empties the scenario between the cases; otherwise "Add Sce" would continue the rows left
        // by "Make Sce" and the count of 3 would be wrong.
        maker->bClrSceClick();
        prompts.QueueButton(0);
        Click(c.append ? maker->bAddSce : maker->bMakeSce);
        // back() on an empty log is undefined, so a missing box has to end the test here.
        ASSERT_FALSE(prompts.Log().empty());
        EXPECT_EQ(prompts.Log().back().Text, c.box);
        EXPECT_EQ(prompts.Log().back().Type, MsgKind::Information);
        EXPECT_EQ(Lines(maker->meOut)[2], c.page);
        EXPECT_EQ(Rows().size(), c.rows);
        // Both ways end in the same last row: 2.45 GHz becomes 2450.000 MHz, and 0.5 at 45 degrees
        // becomes 0.5 * 0.7071 = 0.3536 for both parts.
        EXPECT_TRUE(Rows().last().endsWith("\t0.500\t45.00\t2450.000\t0.3536\t0.3536")) << Rows().last().toStdString();
    }
}

TEST_F(MakerScenario, AFinalLineBreakOpensNoEmptyLastLine)
{
    // Ends without a line break on purpose: each case adds its own ending, which is all that
    // differs between them.
    const QString list = "# No MHz Rfl_Re Rfl_Im\n1 2450 0.1 0.2\n2 2450 0.3 0.1";
    struct Case { const char* name; QString text; int rows; };
    const Case cases[] = {
        // The last line is the second row: it ends the record and is not read.
        {"no End, one line break", list + "\n", 1},
        {"End and a line break", list + "\nEnd\n", 2},
        // An empty last line ends nothing, so the record never ends.
        {"no End, an empty last line", list + "\n\n", 0},
    };
    for (const Case& c : cases) {
        maker->bClrSceClick();
        // Set directly, so that the memo gets exactly the line breaks of the case.
        maker->meIn->setPlainText(c.text);
        const size_t before = prompts.Log().size();
        // A box is expected just for the case without rows. Queued for the others too, the answer
        // would be left over and AllUsed() at the end would fail.
        if (c.rows == 0) prompts.QueueButton(0);
        // Called directly instead of through the button, because the result, true if a scenario
        // was built, is part of what is tested.
        EXPECT_EQ(maker->BuildScenario(false), c.rows > 0) << c.name;
        if (c.rows > 0) {
            EXPECT_EQ(prompts.Log().size(), before) << c.name;
            EXPECT_EQ(Rows().size(), c.rows) << c.name;
        } else {
            ASSERT_EQ(prompts.Log().size(), before + 1) << c.name;
            EXPECT_EQ(prompts.Log().back().Text, "No valid data found.\r\nConsult Help for correct file structure.");
        }
    }
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(MakerScenario, AnalysisErrorsAreAnsweredOkOrAbort)
{
    const QString header = "# No MHz Rfl_Re Rfl_Im";
    // answers and boxStarts run in parallel: one answer for each box, in the order the boxes open.
    struct Case {
        const char* name;
        QStringList list;
        QList<int> answers;            // 0 OK, 1 Abort
        QStringList boxStarts;         // each box asked, by its first words
        int rowsLeft;                  // rows in the scenario memo afterwards (-1: untouched)
    };
    // OK skips the faulty record and goes on, and as nothing valid follows, a second box says so.
    // Abort ends the analysis at once, so there is one box. In the last case the first record has
    // already been written when the second one fails: its one row stays, although the result is
    // still false.
    const Case cases[] = {
        {"one line", {header}, {0}, {"Less than 2 lines in source file: Nlines=1\r\nConsult Help"}, -1},
        {"header of two words, OK", {"# No Rfl_Re", "1 0.1", "End"}, {0, 0},
         {"Incorrect header column count in Line 0:\r\n    # No Rfl_Re", "No valid data found."}, -1},
        {"header of two words, Abort", {"# No Rfl_Re", "1 0.1", "End"}, {1},
         {"Incorrect header column count in Line 0:"}, -1},
        {"no component pair, Abort", {"# No MHz Rfl_Re Rfl_Re", "1 2450 0.1 0.1", "End"}, {1},
         {"Incorrect header - indicates no valid data."}, -1},
        {"a short row, OK", {header, "1 2450 0.1", "2 2450 0.2 0.1", "End"}, {0, 0},
         {"Conflict between column count obtained from header and data count in Line 1:\r\n   Header count = 4\r\n"
          "   Data count = 3", "No valid data found."}, -1},
        {"Abort in the second record keeps the first",
         {header, "1 2450 0.1 0.1", "End", "# No MHz Rfl_Re Rfl_Im", "1 2450 x", "End"}, {1},
         {"Conflict between column count"}, 1},
    };
    for (const Case& c : cases) {
        // A marker text: finding it again shows that the failed run did not write to the memo, not
        // even to empty it.
        maker->meOut->setPlainText("untouched");
        SetList(c.list);
        const size_t before = prompts.Log().size();
        for (int a : c.answers) prompts.QueueButton(a);
        EXPECT_FALSE(maker->BuildScenario(false)) << c.name;
        // Fatal, because the loop below indexes the log by the expected boxes. The count also
        // catches a box too many after Abort.
        ASSERT_EQ(prompts.Log().size() - before, size_t(c.boxStarts.size())) << c.name;
        for (int i = 0; i < c.boxStarts.size(); ++i) {
            const auto& asked = prompts.Log()[before + size_t(i)];
            EXPECT_TRUE(asked.Text.startsWith(c.boxStarts[i])) << c.name << ": " << asked.Text.toStdString();
            EXPECT_EQ(asked.Type, MsgKind::Error) << c.name;
        }
        // True for the column count error alone; the other header error starts with "Incorrect
        // header - ". The two buttons must stand in this order, since the answers 0 and 1 are
        // positions in it.
        if (c.boxStarts[0].startsWith("Incorrect header col")) {
            EXPECT_EQ(prompts.Log()[before].Buttons, QStringList({BtnOK, BtnAbort})) << c.name;
        }
        if (c.rowsLeft < 0) EXPECT_EQ(maker->meOut->toPlainText(), "untouched") << c.name;
        else EXPECT_EQ(Rows().size(), c.rowsLeft) << c.name;
    }
    // No answer may be left over, which proves that each expected box was really asked.
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(MakerScenario, EmptyMemosAreNotSaved)
{
    for (QPushButton* b : {maker->bSaveIn, maker->bSaveSce}) {
        const size_t before = prompts.Log().size();
        prompts.QueueButton(0);
        Click(b);
        // File dialogs are logged as well, so exactly one new entry means that the refusal comes
        // before any save dialog.
        ASSERT_EQ(prompts.Log().size(), before + 1) << b->text().toStdString();
        EXPECT_EQ(prompts.Log().back().Text, "No data to save - procedure aborted");
    }
}

TEST_F(MakerScenario, ASavedScenarioReadsBackThroughTheScenarioReader)
{
    Pattern("0", "100", "50", true);
    Click(maker->bCreateRho);
    Click(maker->bMakeSce);
    // Read before saving; these rows are the standard for what the reader returns.
    const QStringList rows = Rows();
    const QString path = home.file("made.sce");
    prompts.QueueSaveFile(path);
    Click(maker->bSaveSce);
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Filter, "Scenario file (*.sce)|*.sce|Any file (*.*)|*.*");
    EXPECT_EQ(saves[0].DefaultExt, "sce");
    EXPECT_EQ(maker->ScePath(), path);
    // The file has CRLF line ends, and the first row follows the page line directly.
    EXPECT_TRUE(testenv::readFile(path).contains("\r\n[Page1]\r\n1\t=\t"));

    TSceFile sce;
    QStringList errors;
    ASSERT_TRUE(ReadSceFile(path, false, sce, errors)) << errors.join('\n').toStdString();
    // Only the reader's text is trimmed. That works because the comment of a made pattern ends in
    // "dg." without a space; a list without a comment would leave the head's trailing space in the
    // memo line.
    EXPECT_EQ(sce.SceInfo.trimmed(), QString(Lines(maker->meOut)[1]).mid(QStringLiteral("SceInfo = ").size()));
    ASSERT_EQ(sce.Pages.size(), 1u);
    EXPECT_EQ(sce.Pages[0].Caption, "Page1");
    ASSERT_EQ(sce.Pages[0].Rows.size(), size_t(rows.size()));
    // The reader keeps one auxiliary string for each row; an equal count is also what makes the
    // index in the loop valid.
    ASSERT_EQ(sce.AuxilSceStrings.size(), rows.size()) << "the five trailing fields of every row";
    for (int i = 0; i < rows.size(); ++i) {
        // Fields 0 and 1 are the row number and "=", so the data start at 2: three stub positions
        // and the dwell go into the row. The rest goes into the auxiliary string, checked by its
        // last field, the imaginary part.
        const QStringList f = rows[i].split('\t');
        const TSceRow& r = sce.Pages[0].Rows[size_t(i)];
        // The reader takes the numbers in the order they stand.
        EXPECT_EQ(r[0], f[2]);
        EXPECT_EQ(r[1], f[3]);
        EXPECT_EQ(r[2], f[4]);
        EXPECT_EQ(r[3], f[5]);
        EXPECT_TRUE(sce.AuxilSceStrings[i].endsWith(f[10])) << i;
    }
}

TEST_F(MakerScenario, ListFilesSaveAndLoad)
{
    Pattern("0", "50", "50", false);
    Click(maker->bCreateRho);
    const QString list = maker->meIn->toPlainText();
    const QString path = home.file("rho.txt");
    prompts.QueueSaveFile(path);
    Click(maker->bSaveIn);
    EXPECT_EQ(maker->RhoListFile, path);
    EXPECT_TRUE(testenv::readFile(path).startsWith("# No\tMHz\tRfl_Re\tRfl_Im\r\n1\t"));
    // Clears the memo and the label but not the remembered path: the load dialog below still
    // starts from it.
    Click(maker->bClrIn);
    EXPECT_TRUE(maker->meIn->toPlainText().isEmpty());
    EXPECT_TRUE(maker->lbFile->text().isEmpty());

    prompts.QueueOpenFile(path);
    Click(maker->bLoad);
    const auto opens = prompts.Of(ScriptedPrompts::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Caption, "Load Text File");
    EXPECT_EQ(opens[0].Value, path) << "starts from the last list";
    EXPECT_EQ(maker->meIn->toPlainText(), list);
    EXPECT_EQ(maker->lbFile->text(), path);
    // A loaded list does not describe a pattern in the comment.
    Click(maker->bMakeSce);
    // The loaded list has no *INFO line either, so nothing follows the head.
    EXPECT_EQ(Lines(maker->meOut)[1], HeadOfInfo());

    // An empty name is how the scripted dialog reports Cancel.
    prompts.QueueOpenFile(QString());
    Click(maker->bLoad);
    EXPECT_EQ(maker->lbFile->text(), "No file");
    EXPECT_EQ(maker->meIn->toPlainText(), list) << "a cancelled load keeps the list";

    // A list past its limit is refused at once, with one box naming the limit,
    // and the list in the memo stays.
    const QString big = home.file("big.txt");
    // The content is a proper header and row, so the size alone can be the reason for the refusal.
    ASSERT_TRUE(testenv::writeFile(big, "# No\tMHz\tRfl_Re\tRfl_Im\r\n1\t2450\t0.1\t0.1\r\n"));
    // One byte over the limit, the smallest file that must be refused.
    ASSERT_TRUE(QFile::resize(big, RhoListMaxFileBytes + 1));   // sparse: no time, no room
    // Counts message boxes alone, because the load dialog adds an entry to the log too.
    const size_t boxes = prompts.Of(ScriptedPrompts::Kind::Message).size();
    prompts.QueueOpenFile(big);
    prompts.QueueButton(0);
    Click(maker->bLoad);
    const auto shown = prompts.Of(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().Text, "Cannot open file\r\n" + big + "\r\nFile too large (more than 8 MB)");
    EXPECT_EQ(maker->meIn->toPlainText(), list);
    EXPECT_EQ(maker->lbFile->text(), "No file");
    // Neither the cancelled nor the refused load replaced the remembered path.
    EXPECT_EQ(maker->RhoListFile, path);
}

// A list too large to lay out in a moment (more lines than the memo shows, or
// a line longer than it shows) is shown in part, read-only, the label says so,
// and the list commands take the whole list: saved and copied whole.
TEST_F(MakerScenario, AListTooLargeToShowIsShownInPartAndUsedWhole)
{
    // Breaks the limit on lines: with the header and "End" it has RhoMemoMaxLines + 12 of them,
    // all short.
    QByteArray many = "# No\tMHz\tRfl_Re\tRfl_Im\r\n";
    for (int i = 1; i <= RhoMemoMaxLines + 10; ++i) many += QByteArray::number(i) + "\t2450\t0.1\t0.1\r\n";
    many += "End\r\n";
    // Breaks the other limit: three lines in all, one of them more than three times as long as the
    // memo shows.
    const QByteArray longLine = "# No\tMHz\tRfl_Re\tRfl_Im\r\n1\t2450\t0.1\t0.1 " + QByteArray(RhoMemoMaxLineChars * 3, 'x')
                                + "\r\nEnd\r\n";
    for (const QByteArray& text : {many, longLine}) {
        SCOPED_TRACE(text.size());
        const QString path = home.file("large.txt");
        ASSERT_TRUE(testenv::writeFile(path, text));
        prompts.QueueOpenFile(path);
        Click(maker->bLoad);
        EXPECT_TRUE(maker->meIn->isReadOnly());
        EXPECT_TRUE(maker->lbFile->text().startsWith(path + "  (shown in part")) << maker->lbFile->text().toStdString();
        const QStringList shown = Lines(maker->meIn);
        // Both limits are checked for both lists, as cutting the lines must not leave one too
        // long, nor the other way round.
        EXPECT_LE(shown.size(), RhoMemoMaxLines);
        for (const QString& l : shown) EXPECT_LE(l.size(), RhoMemoMaxLineChars);
        const QString saved = home.file("saved.txt");
        prompts.QueueSaveFile(saved);
        Click(maker->bSaveIn);
        // Compared byte by byte with the loaded file, CRLF included, so the saved text cannot come
        // from the shortened memo.
        EXPECT_EQ(testenv::readFile(saved), text) << "saved whole";
        Click(maker->bInpToClipb);
        // The clipboard text has plain "\n" breaks and no break after the last line. The expected
        // text is made the same way: CRLF replaced, then the final "\n" chopped off.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), QByteArray(text).replace("\r\n", "\n").chopped(1))
            << "copied whole";
        // Clearing must also end the read-only state, or the user could not type a new list. The
        // second list starts from this state.
        Click(maker->bClrIn);
        EXPECT_FALSE(maker->meIn->isReadOnly());
    }
}

} // namespace

// The maker stays on top: its boxes and dialogs are its own, or they would open
// behind it, wherever the activation is meanwhile (after a file dialog no
// window is active until the window manager says so).
TEST_F(MakerScenario, ItsBoxesAndDialogsBelongToIt)
{
    // Another window takes the activation. If the maker chose the active window as parent, its
    // boxes would get this one and the Parent checks would fail.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Without a confirmed activation the test could pass for the wrong reason, so it stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_TRUE(maker->windowFlags() & Qt::WindowStaysOnTopHint);

    prompts.QueueButton(0);
    Click(maker->bSaveIn);   // empty list
    ASSERT_EQ(prompts.Log().size(), 1u);
    EXPECT_EQ(prompts.Log().back().Text, "No data to save - procedure aborted");
    EXPECT_EQ(prompts.Log().back().Parent, maker.get());

    // A failed "Save List": the save dialog and the error box after it.
    SetList({QStringLiteral("# No\tMHz\tRfl_Re\tRfl_Im"), QStringLiteral("1\t2450.000\t0.1\t0.2"),
             QStringLiteral("End")});
    const QString blocked = home.file("taken");
    // mkpath makes a directory with the name of the list file, so the later write to that path
    // must fail.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/list.txt")));
    prompts.QueueSaveFile(blocked + QStringLiteral("/list.txt"));
    prompts.QueueButton(0);
    Click(maker->bSaveIn);
    // Entry 0 is the box from the empty list, 1 the save dialog, 2 the write error. The log is not
    // cleared in this test, so the indexes run on.
    ASSERT_EQ(prompts.Log().size(), 3u);
    EXPECT_EQ(prompts.Log()[1].kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(prompts.Log()[1].Parent, maker.get());
    EXPECT_TRUE(prompts.Log()[2].Text.startsWith("File write error")) << prompts.Log()[2].Text.toStdString();
    EXPECT_EQ(prompts.Log()[2].Parent, maker.get());

    // The list analysis boxes too.
    SetList({QStringLiteral("only one line")});
    prompts.QueueButton(0);
    Click(maker->bMakeSce);
    ASSERT_EQ(prompts.Log().size(), 4u);
    EXPECT_TRUE(prompts.Log()[3].Text.startsWith("Less than 2 lines")) << prompts.Log()[3].Text.toStdString();
    EXPECT_EQ(prompts.Log()[3].Parent, maker.get());
    EXPECT_TRUE(prompts.AllUsed());
}
