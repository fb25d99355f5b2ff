// The scenario window: the grid's invariant through every edit, page names,
// random fill, open and save, the setup section and the plain run.
#include "support/tool_host.h"
#include "app/tools/scenario/page_names.h"
#include "platform/ini_file.h"
#include "scenario_fixture.h"
#include <QDir>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using Window = ScenarioFixture;

// Exercises the scenario window through its buttons, its methods and the mouse, from editing the
// grid to playing it. Prompts are queued before the action that asks for them, and the messages
// are compared afterwards. ExpectInvariant states the rule that the editing tests check again and
// again: a heading, the filled rows, then one empty row, with the selection on a filled row or on
// the empty one. Files are written to a temporary folder and read back. Play tests compare the
// recorded moves with the rows, and act in mid-run through the side effect of a link answer.
void ExpectInvariant(const TPositSGrid& G)
{
    // The two extra rows are the heading and the empty row at the end.
    EXPECT_EQ(G.RowCount(), G.LastRow + 2);
    EXPECT_GE(G.SelectedRow, 1);
    EXPECT_LE(G.SelectedRow, G.LastRow + 1);
    // Column 0 is left out because it carries the row number and the selection mark even in the
    // empty row.
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(G.Cell(G.LastRow + 1, c).isEmpty());
}

// Collects the first stub of the filled rows, without the heading and the empty row, which is
// enough to see the order of rows marked by different values.
QStringList Column1(const TPositSGrid& G)
{
    QStringList s;
    for (int r = 1; r <= G.LastRow; ++r) s << G.Cell(r, 1);
    return s;
}

TEST_F(Window, NewWindowHasOneEmptyPageAndItsHeader)
{
    EXPECT_EQ(form->windowTitle(), "Scenario");
    ASSERT_EQ(form->PageCount(), 1);
    EXPECT_EQ(form->PageName(0), "Page1");
    EXPECT_EQ(form->pcPolohy->widget(0)->objectName(), "ts_1");
    EXPECT_EQ(G().Row(0), (TSceRow{"S1 (mm)", "S2 (mm)", "S3 (mm)", "T (ms)"}));
    EXPECT_EQ(G().Cell(0, 0), " Pos ");
    // A page without data still has a selection: the empty row 1, marked by the > after its
    // number.
    EXPECT_EQ(G().Cell(1, 0), "1>");
    ExpectInvariant(G());
}

TEST_F(Window, GridInvariantThroughAppendInsertAndDelete)
{
    TPositSGrid& g = G();
    g.InsertRow(SceRow(1, 1, 1, 5));   // at the empty row: the selection moves below
    g.InsertRow(SceRow(2, 2, 2, 5));
    // Each insert at the empty row moves the selection on to the new empty row, so two inserts
    // take it from 1 to 3.
    EXPECT_EQ(g.SelectedRow, 3);
    ExpectInvariant(g);
    g.SetSelectedRow(1);
    g.InsertRow(SceRow(9, 9, 9, 5));   // in the middle: the rows move down, the selection stays
    EXPECT_EQ(Column1(g), (QStringList{"9.000", "1.000", "2.000"}));
    EXPECT_EQ(g.SelectedRow, 1);
    ExpectInvariant(g);

    g.SetSelectedRow(4);               // the empty row: nothing deleted, selection up
    g.DeleteSelected();
    EXPECT_EQ(g.LastRow, 3);
    EXPECT_EQ(g.SelectedRow, 3);
    ExpectInvariant(g);
    g.SetSelectedRow(1);               // a middle row: the rest moves up
    g.DeleteSelected();
    EXPECT_EQ(Column1(g), (QStringList{"1.000", "2.000"}));
    EXPECT_EQ(g.SelectedRow, 1);
    ExpectInvariant(g);
    g.SetSelectedRow(2);               // the last row
    g.DeleteSelected();
    EXPECT_EQ(Column1(g), (QStringList{"1.000"}));
    EXPECT_EQ(g.SelectedRow, 1);
    g.DeleteSelected();                // the only row
    EXPECT_EQ(g.LastRow, 0);
    EXPECT_EQ(g.SelectedRow, 1);
    ExpectInvariant(g);
    g.DeleteSelected();                // an empty page stays as it is
    ExpectInvariant(g);
}

TEST_F(Window, AFullPageRefusesMoreRows)
{
    // Fills the page to its limit; up to there each append must report success.
    for (int r = 0; r < SceMaxRows; ++r) ASSERT_TRUE(G().AppendRow(SceRow(0, 0, 0, 1)));
    EXPECT_FALSE(G().AppendRow(SceRow(0, 0, 0, 1)));
    // AppendRow refuses with its return value alone, while the Add button also shows a message,
    // which needs this answer.
    prompts.QueueButton(0);
    form->sbAdd->click();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"Max position count has been reached (2048)"});
    EXPECT_EQ(G().LastRow, SceMaxRows);
    ExpectInvariant(G());
}

TEST_F(Window, AddTakesTheCurrentStubPositions)
{
    // Positions are kept in steps and shown in mm: 150 steps of 0.01 mm give 1.500. The stubs use
    // indexes 1 to 3.
    StubPos[1] = 150;
    StubPos[2] = 0;
    StubPos[3] = 225;
    form->Tdwell_ms = 300;
    form->sbAdd->click();
    EXPECT_EQ(G().Row(1), (TSceRow{"1.500", "0.000", "2.250", "300"}));
}

TEST(PageNames, NamingAndCopying)
{
    EXPECT_EQ(NewPageName({}), "Page1");
    // Names are compared without regard to case, so page2 also blocks Page2.
    EXPECT_EQ(NewPageName({"Page1", "page2"}), "Page3");
    // The lowest free number is taken, so a gap is filled before the numbering goes on.
    EXPECT_EQ(NewPageName({"Page1", "Page3"}), "Page2");
    // A number in brackets at the end is raised until the name is free, and a name without one
    // gets (1). Empty brackets count as 1 and give (2); 9 goes on to 10.
    struct { QStringList names; QString from, copy; } cases[] = {
        {{"Page1"}, "Page1", "Page1 (1)"},
        {{"Page1", "Page1 (1)"}, "Page1", "Page1 (2)"},
        {{"Page1 (2)"}, "Page1 (2)", "Page1 (3)"},
        {{"X ()"}, "X ()", "X (2)"},
        {{"a(9)"}, "a(9)", "a(10)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CopyPageName(c.names, c.from), c.copy) << c.from.toStdString();
    // A page name becomes a section heading in the file, so square brackets and a leading
    // semicolon are refused, while a semicolon further in is fine. The name of the comment section
    // is reserved in any case.
    for (const char* bad : {"[x", "a]", ";c", "scenario INFO"}) EXPECT_FALSE(PageNameFault(bad).isEmpty()) << bad;
    for (const char* good : {"Page 1", "a;b", "Info"}) EXPECT_TRUE(PageNameFault(good).isEmpty()) << good;
}

TEST_F(Window, PageOperationsWithScriptedPrompts)
{
    FillRows(2);
    form->CopyPage();
    ASSERT_EQ(form->PageNames(), (QStringList{"Page1", "Page1 (1)"}));
    // The copy becomes the current page, so the rename below applies to it.
    EXPECT_EQ(form->pcPolohy->currentIndex(), 1);
    EXPECT_EQ(G().Rows(), form->Grid(0)->Rows());
    EXPECT_EQ(form->pcPolohy->widget(1)->objectName(), "ts_2");

    // A clash, then a name the file cannot hold, each retried; then a good name.
    prompts.QueueInput(" page1 ");
    prompts.QueueButton("&Retry");
    prompts.QueueInput("[Scenario");
    prompts.QueueButton("&Retry");
    prompts.QueueInput("Second");
    // A single call takes all three inputs, since Retry asks for the name again within it.
    form->RenamePage();
    EXPECT_EQ(form->PageNames(), (QStringList{"Page1", "Second"}));
    const auto asked = prompts.Of(ScriptedPrompts::Kind::Input);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Caption, "Rename Page");
    EXPECT_EQ(asked[0].Text, "Rename page \"Page1 (1)\" to:");
    // The box opens with the current name filled in.
    EXPECT_EQ(asked[0].Value, "Page1 (1)");
    QStringList msgs = prompts.MessageTexts();
    ASSERT_EQ(msgs.size(), 2);
    // The name in the message has lost its outer blanks, and it clashes with Page1 although the
    // case differs.
    EXPECT_EQ(msgs[0], "Page with name \"page1\" already exists!");
    prompts.QueueInput("Scenario Info");
    prompts.QueueButton("Cancel");
    form->RenamePage();
    EXPECT_EQ(form->PageName(1), "Second");

    form->NewPage();
    // The new page is the third one but is named Page2, because the rename left that number free.
    EXPECT_EQ(form->PageName(2), "Page2");
    prompts.QueueButton("&No");
    form->DeletePage();
    EXPECT_EQ(form->PageCount(), 3);
    prompts.QueueButton("&Yes");
    form->DeletePage();
    EXPECT_EQ(form->PageNames(), (QStringList{"Page1", "Second"}));
    EXPECT_EQ(prompts.MessageTexts().last(), "Delete \"Page2\" page?");
    prompts.QueueButton("&Yes");
    form->DeleteAll();
    // A window never has fewer than one page, so deleting everything leaves one empty Page1.
    EXPECT_EQ(form->PageNames(), QStringList{"Page1"});
    EXPECT_EQ(G().LastRow, 0);
    prompts.QueueButton(0);
    form->DeletePage();
    EXPECT_EQ(prompts.MessageTexts().last(), "You cannot delete the only remaining page!");
    // An answer left in the queue would mean that an expected question was never asked.
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(Window, FillRandomWithAFixedSeed)
{
    form->SeedRandom(7);
    // The arguments are 102 rows, a period of 50, a dwell of 20 ms, no synchro, and both zero and
    // full travel rows added.
    form->FillRandom(102, 50, 20, false, true, true);
    TPositSGrid& g = G();
    ASSERT_EQ(g.LastRow, 102);
    EXPECT_EQ(g.SelectedRow, 1);
    // Each cycle is 49 random rows, one zero row and one full row, 51 in all. Zeros therefore fall
    // on rows 50 and 101, and full travel, 1000 steps of 0.01 mm, on rows 51 and 102.
    for (int r : {50, 101}) EXPECT_EQ(g.Row(r), (TSceRow{"0.000", "0.000", "0.000", "20"}));
    for (int r : {51, 102}) EXPECT_EQ(g.Row(r), (TSceRow{"10.000", "10.000", "10.000", "20"}));
    // Without synchro the stubs are drawn separately, so at least one row must have two different
    // values.
    bool differ = false;
    for (int r = 1; r <= 49; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const double v = g.Cell(r, c).toDouble();
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 10);
        }
        differ = differ || g.Cell(r, 1) != g.Cell(r, 2);
    }
    EXPECT_TRUE(differ);
    // The same seed gives the same rows; synchro gives three equal stubs.
    TKaSceForm other(DeviceProfileHost());
    other.show();
    other.SeedRandom(7);
    other.FillRandom(102, 50, 20, false, true, true);
    // Two windows with the same seed must agree in every row, which also shows that the seed
    // belongs to each window and not to shared state.
    EXPECT_EQ(other.ActiveGrid()->Rows(), g.Rows());
    form->ClearPage();
    form->FillRandom(5, 50, 20, true, false, false);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(g.Cell(r, 1), g.Cell(r, 3));
    // In the middle of a page every new row goes in at the selection.
    g.SetSelectedRow(3);
    const TSceRow third = g.Row(3);
    form->FillRandom(2, 50, 20, true, false, false);
    EXPECT_EQ(g.LastRow, 7);
    // Two rows went in above the old row 3, so it is now row 5.
    EXPECT_EQ(g.Row(5), third);
}

TEST_F(Window, SaveAndOpenAndAnInvalidFileLeavesThePages)
{
    FillRows(2);
    form->NewPage();
    // The new page is the active one, so this row goes to Page2.
    FillRows(1);
    const QString path = home.file("s.sce");
    prompts.QueueSaveFile(path);
    prompts.QueueInput("the comment");
    form->sbSave->click();
    EXPECT_EQ(form->windowTitle(), "s.sce");
    EXPECT_EQ(form->ScenarioPath, path);
    EXPECT_TRUE(testenv::readFile(path).startsWith("[Scenario Info]\r\nSceInfo=the comment\r\n"));

    // Section A is good and only B is faulty, yet nothing of the file may be loaded.
    testenv::writeFile(home.file("bad.sce"), "[A]\n1=1 2 3 4\n[B]\n1=x\n");
    prompts.QueueOpenFile(home.file("bad.sce"));
    prompts.QueueButton(0);
    form->sbOpen->click();
    EXPECT_EQ(form->PageNames(), (QStringList{"Page1", "Page2"}));
    EXPECT_EQ(form->SceInfo, "the comment");

    // Emptied so that the comment found after opening can only have come from the file.
    form->SceInfo.clear();
    prompts.QueueOpenFile(path);
    form->sbOpen->click();
    EXPECT_EQ(form->PageNames(), (QStringList{"Page1", "Page2"}));
    EXPECT_EQ(form->Grid(0)->Rows(), (std::vector<TSceRow>{SceRow(1, 1, 1, 10), SceRow(2, 2, 2, 20)}));
    EXPECT_EQ(form->Grid(0)->SelectedRow, 1);
    EXPECT_EQ(form->SceInfo, "the comment");
}

TEST_F(Window, ValidatingAFileTakesItsCommentAndEmptiesTheAuxiliaryTexts)
{
    FillRows(2);
    // Each case gives the file text, the expected verdict, the number of message boxes, and the
    // comment and auxiliary texts expected afterwards. Even a faulty file has its comment taken
    // and the auxiliary texts emptied; a file without sections leaves both alone. An empty comment
    // is shown as (none).
    struct Case { const char* name; QByteArray text; bool ok; int boxes; QString info; QStringList aux; };
    const Case cases[] = {
        {"good file", "[Scenario Info]\nSceInfo=from file\n[P]\n1=1 2 3 4 aux\n", true, 0, "from file", {}},
        {"faulty section", "[Scenario Info]\nSceInfo=\n[P]\n1=x 2 3 4\n", false, 1, "(none)", {}},
        {"no comment section", "[P]\n1=1 2 3 4 aux\n", true, 0, "before", {}},
        {"no section at all", "", false, 1, "before", {"a", "b"}},
    };
    for (const Case& c : cases) {
        // Each case changes these two, so they are set again every time.
        form->SceInfo = "before";
        form->AuxilSceStrings = QStringList{"a", "b"};
        testenv::writeFile(home.file("v.sce"), c.text);
        for (int i = 0; i < c.boxes; ++i) prompts.QueueButton(0);
        // With true as the second argument the file is only checked, so the pages must not change,
        // however good it is.
        EXPECT_EQ(form->ReadSceFile(home.file("v.sce"), true), c.ok) << c.name;
        EXPECT_EQ(form->SceInfo, c.info) << c.name;
        EXPECT_EQ(form->AuxilSceStrings, c.aux) << c.name;
        EXPECT_EQ(form->PageNames(), QStringList{"Page1"}) << c.name << ": the pages stay";
        EXPECT_EQ(form->Grid(0)->LastRow, 2) << c.name;
    }
    EXPECT_TRUE(prompts.AllUsed());
}

// A scenario that cannot be read is told once, with the reason, when it is
// opened; the pages, the comment and the auxiliary texts stay as they were.
TEST_F(Window, AnUnreadableFileIsToldOnceAndChangesNothing)
{
    FillRows(2);
    form->SceInfo = "before";
    form->AuxilSceStrings = QStringList{"a"};
    // A folder under the scenario's name is a simple way to have a path that exists but cannot be
    // read as a file.
    const QString folder = home.file("taken.sce");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts.QueueOpenFile(folder);
    prompts.QueueButton(0);
    form->sbOpen->click();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"Cannot read file\r\n" + folder + "\r\nIs a directory"});
    EXPECT_EQ(form->PageNames(), QStringList{"Page1"});
    EXPECT_EQ(form->Grid(0)->LastRow, 2);
    EXPECT_EQ(form->SceInfo, "before");
    EXPECT_EQ(form->AuxilSceStrings, QStringList{"a"});
    EXPECT_TRUE(prompts.AllUsed());
}

// A file of more pages than are kept opens with the first of them as tabs,
// and says so once, though the window reads it twice (to validate, to load).
TEST_F(Window, AFileOfTooManyPagesOpensItsFirstPagesAndSaysSoOnce)
{
    QByteArray text;
    // One page more than the limit, each with a valid row, so that the page count is the only
    // thing to complain about.
    for (int p = 1; p <= SceMaxPages + 1; ++p) text += "[P" + QByteArray::number(p) + "]\n1=1 2 3 4\n";
    testenv::writeFile(home.file("many.sce"), text);
    prompts.QueueOpenFile(home.file("many.sce"));
    // A single answer is queued for the two readings of the file.
    prompts.QueueButton(0);
    form->sbOpen->click();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{ScePageLimitText()});
    EXPECT_EQ(form->PageCount(), SceMaxPages);
    EXPECT_EQ(form->PageNames().last(), "P" + QString::number(SceMaxPages));
    EXPECT_TRUE(prompts.AllUsed());
}

// A user who makes 150 pages: "&New Page" and "C&opy Page" refuse each page
// past the bound with one message; the scenario saved by the window loads
// back whole, without a message.
TEST_F(Window, PagesStopAtTheBoundAndASavedScenarioLoadsBackWhole)
{
    G().AppendRow(SceRow(1, 2, 3, 40));
    // Counts attempts, not pages: once the limit of 100 is reached, the attempts from 100 to 149
    // are refused.
    for (int p = form->PageCount(); p < 150; ++p) {
        const int before = form->PageCount();
        // Only a refused attempt shows a message, so an answer is queued for those alone.
        if (before >= SceMaxPages) prompts.QueueButton(0);
        // New and copy take turns, so both are tried below the limit and beyond it.
        if (p % 2) form->NewPage(); else form->CopyPage();
        // Every page holds rows: a page without any is not saved.
        if (form->PageCount() > before) G().AppendRow(SceRow(p % 7, 1, 2, p));
    }
    ASSERT_EQ(form->PageCount(), SceMaxPages);
    const QStringList msgs = prompts.MessageTexts();
    EXPECT_EQ(msgs.size(), 150 - SceMaxPages);
    EXPECT_EQ(msgs.count(ScePageCountText()), msgs.size());
    EXPECT_EQ(ScePageCountText(), "Max page count has been reached (100)");
    const QStringList names = form->PageNames();
    // Keeps every page's rows for comparison, since the pages are deleted before the file is
    // opened.
    std::vector<std::vector<TSceRow>> rows;
    for (int i = 0; i < form->PageCount(); ++i) rows.push_back(form->Grid(i)->Rows());

    const QString path = home.file("pages.sce");
    prompts.QueueSaveFile(path);
    prompts.QueueInput("many pages");
    form->sbSave->click();
    prompts.QueueButton("&Yes");
    // Emptying the window first makes sure that what is compared later was loaded from the file.
    form->DeleteAll();
    prompts.QueueOpenFile(path);
    form->sbOpen->click();
    // Neither the save nor the opening may add a message.
    EXPECT_EQ(prompts.MessageTexts().size(), msgs.size() + 1) << "the delete question alone";
    EXPECT_EQ(form->PageNames(), names);
    for (int i = 0; i < form->PageCount(); ++i) EXPECT_EQ(form->Grid(i)->Rows(), rows[size_t(i)]) << i;
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(Window, SavingAnEmptyScenarioIsRefused)
{
    prompts.QueueButton(0);
    form->sbSave->click();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"No data to save - procedure aborted"});
}

TEST_F(Window, SetupSectionKeysInOrderAndReadBack)
{
    // Values are changed before saving, so that a read which does nothing could not pass.
    form->Tdwell_ms = 77;
    form->FMeasPerPosit = 4;
    form->miSynchro->setChecked(false);
    form->sbMeasure->setChecked(true);
    {
        TIniFile ini(home.file("stp.ini"));
        form->WriteStp(ini);
        QStringList keys;
        ini.ReadSection("KaSceForm", keys);
        EXPECT_EQ(keys, (QStringList{"Top", "Left", "Height", "ClientWidth", "ScenarioPath", "FSceMeasFile",
                                     "FSceMeasInfo", "Tdwell_ms", "MeasPerPosit", "RndCount", "AddPeriod",
                                     "miSynchro", "miAddZero", "miAddMax", "sbMeasure"}));
        // The value is put straight into the file, past the window's own input, to show that
        // reading cuts 5000 down to 1000.
        ini.WriteInteger("KaSceForm", "MeasPerPosit", 5000);
        TKaSceForm other(DeviceProfileHost());
        other.ReadStp(ini);
        EXPECT_EQ(other.Tdwell_ms, 77);
        EXPECT_EQ(other.FMeasPerPosit, 1000);
        EXPECT_FALSE(other.miSynchro->isChecked());
        // The section stores the state of the button, and reading it also ticks the menu item.
        EXPECT_TRUE(other.miMeasure->isChecked());
        EXPECT_EQ(other.FSceMeasFile, "Zuzar01.txt");
    }
}

TEST_F(Window, TheAutoFileIsWrittenWhenTheWindowGoes)
{
    FillRows(2);
    // Destroying the window writes the automatic file, and the user folder is still the temporary
    // one at this moment. The reset in TearDown then finds nothing to do.
    form.reset();
    EXPECT_TRUE(testenv::readFile(home.file("Ze0.sce")).contains("[Page1]\r\n1\t=\t1.000\t1.000\t1.000\t10\r\n"));
}

TEST_F(Window, APageWithOneRowDoesNotPlay)
{
    FillRows(1);
    prompts.QueueButton(0);
    form->sbPlay->click();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"More than one setting must be in Scenario.\r\nProcedure aborted."});
    EXPECT_TRUE(Moves().empty());
    // The click has pressed the button down, so a refused play must release it again.
    EXPECT_FALSE(form->sbPlay->isChecked());
    EXPECT_FALSE(form->SceBezi);
}

TEST_F(Window, PlainRunVisitsTheRowsFromTheSelection)
{
    FillRows(5);
    // Play starts at the selected row and runs to the last one. With the last row or the empty row
    // selected nothing worthwhile would be left, so it starts from row 1.
    struct { int sel; std::vector<int> visited; } cases[] = {{3, {3, 4, 5}}, {5, {1, 2, 3, 4, 5}}, {6, {1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        // The link records every call, so those of the previous case have to go before the moves
        // are compared.
        link.ClearCalls();
        G().SetSelectedRow(c.sel);
        const uint32_t t0 = clock.TickCount();
        form->sbPlay->click();
        std::vector<std::array<int64_t, 3>> want;
        int dwell = 0;
        for (int r : c.visited) {
            want.push_back(At(r));
            // Row r dwells for 10 r ms, so rows 3 to 5 need at least 30 + 40 + 50 = 120 ms.
            dwell += 10 * r;
        }
        EXPECT_EQ(Moves(), want) << c.sel;
        // The fake clock has to advance by at least the dwell times; other waits may add to them.
        EXPECT_GE(clock.TickCount() - t0, uint32_t(dwell));
        EXPECT_FALSE(form->SceBezi);
        EXPECT_FALSE(form->sbPlay->isChecked());
    }
}

TEST_F(Window, EditingIsDisabledWhileAScenarioRunsAndAStopKeepsTheRow)
{
    FillRows(5);
    G().SetSelectedRow(1);
    std::vector<bool> enabledDuringRun;
    QString status;
    Ans stop;
    // This runs while the second move is being answered, the point at which the window must be
    // locked.
    stop.Side = [&] {
        for (QWidget* w : {static_cast<QWidget*>(form->sbAdd), static_cast<QWidget*>(form->sbOpen),
                           static_cast<QWidget*>(form->ActiveGrid()), static_cast<QWidget*>(form->pcPolohy->tabBar())})
            enabledDuringRun.push_back(w->isEnabled());
        // Stored the other way round: the play button must stay enabled to take the stop, so a
        // correct window gives false for all five entries.
        enabledDuringRun.push_back(!form->sbPlay->isEnabled());
        status = form->SBar1->currentMessage();
        form->sbPlay->click();  // the stop request: taken after this row
    };
    // The first row gets a plain answer, so the side effect falls on the second.
    link.Queue("set_mot", Ans::Ok());
    link.Queue("set_mot", stop);
    form->sbPlay->click();
    EXPECT_EQ(Moves(), (std::vector<std::array<int64_t, 3>>{At(1), At(2)}));
    EXPECT_EQ(enabledDuringRun, std::vector<bool>(5, false));
    EXPECT_EQ(status, "Progress: 2 of 5");
    // The selection stays on the row where the play stopped, so a new play goes on from there.
    EXPECT_EQ(G().SelectedRow, 2);
    for (QWidget* w : {static_cast<QWidget*>(form->sbAdd), static_cast<QWidget*>(form->ActiveGrid())})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(form->SBar1->currentMessage().isEmpty());
}

// The selected device changed while the second row was played (a reload of
// every device that failed at another one leaves the selection there): the play
// ends after that row, and no row goes to the other device.
TEST_F(Window, APlayEndsWhenTheSelectedDeviceIsNoLongerTheOneItBeganOn)
{
    FillRows(5);
    // The link needs a second device address for the selection to move to.
    link.Addrs = {1, 2};
    Ans elsewhere;
    elsewhere.Side = [&] { link.SetZmIndex(2); };
    link.Queue("set_mot", Ans::Ok());
    link.Queue("set_mot", elsewhere);
    form->sbPlay->click();
    EXPECT_EQ(Moves(), (std::vector<std::array<int64_t, 3>>{At(1), At(2)}));
    EXPECT_FALSE(form->SceBezi);
    EXPECT_FALSE(form->sbPlay->isChecked());
    // Selects the first device again so that the teardown finds the link as the test began.
    link.SetZmIndex(1);
}

} // namespace

namespace {

TEST_F(Window, GridMouseSelectsRowsAsksForDwellTimesAndMovesTheStubs)
{
    FillRows(3);
    TPositSGrid& g = G();
    // The grid must be large enough to show the rows and columns used, or the clicks would miss
    // their cells.
    g.resize(400, 300);
    // visualRect gives viewport coordinates, so the clicks are sent to the viewport and not to the
    // grid itself.
    auto cellPoint = [&](int Row, int Col) { return g.visualRect(g.model()->index(Row, Col)).center(); };
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellPoint(2, 0));
    EXPECT_EQ(g.SelectedRow, 2);
    EXPECT_EQ(g.Cell(2, 0), "2>");
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellPoint(4, 0));  // the empty row
    EXPECT_EQ(g.SelectedRow, 4);
    // A click in the dwell column asks for a new time at once, so the answer has to be waiting.
    prompts.QueueInput("250");
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellPoint(3, 4));
    EXPECT_EQ(g.Cell(3, 4), "250");
    ASSERT_EQ(prompts.Of(ScriptedPrompts::Kind::Input).size(), 1u);
    // The box offers the present dwell time, 30 ms for row 3.
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Input)[0].Value, "30");
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellPoint(1, 0));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cellPoint(1, 1));
    // Neither the selecting clicks nor the dwell click moved anything: the one move is that of the
    // double click on a stub cell, to 1 mm or 100 steps on each stub.
    EXPECT_EQ(Moves(), (std::vector<std::array<int64_t, 3>>{At(1)}));
}

} // namespace
