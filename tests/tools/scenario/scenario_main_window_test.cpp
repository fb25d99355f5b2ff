// The scenario window in the main window: "&Scenario..." opens and closes it,
// it keeps its section and its automatic file, and a measured run writes with
// the results export's decimal separator while the stubs still go to the grid's
// positions, the decimal point coming back afterwards.
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "device/device_object.h"
#include "common/format.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the scenario window inside the real main form, with scripted prompts and a scripted link.
// Open triggers the menu item and hands back the window; a test then fills the grid, queues its
// prompts and clicks play, which returns only when the run is over. To act in mid-run, the tests
// hang a side effect on the answer to a move. The results are read from the recorded link calls,
// the automatic scenario file and the settings section. The window is closed from inside its own
// run in two tests, so these watch its lifetime through QPointer.
class ScenarioMainWindow : public MainFormFixture {
protected:
    void TearDown() override
    {
        // Windows a test left open must go while the main form and the link of the base fixture
        // still exist, so this comes before the base TearDown.
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
    // The menu item is a toggle, so this must be called with the window closed; with the window
    // open it would close it. The result is null when no scenario window is registered, which the
    // callers check first.
    TKaSceForm* Open(TForm1* F)
    {
        F->Item("miScenario")->trigger();
        return qobject_cast<TKaSceForm*>(FormMngr.Form(tfKaSce));
    }
};

TEST_F(ScenarioMainWindow, MenuItemOpensAndClosesTheWindow)
{
    TForm1* f = Started();
    QAction* a = f->Item("miScenario");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(f->PendingItems().contains("miScenario"));
    TKaSceForm* w = Open(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FormMngr.KaSceFormAssigned);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "an MDI child of the main window";
    EXPECT_EQ(w->windowTitle(), "Scenario");
    w->ActiveGrid()->AppendRow(SceRow(1, 2, 3, 40));
    // A row and an unusual dwell time are set so that both can be found again on disk after the
    // close.
    w->Tdwell_ms = 123;
    a->trigger();
    Flush();
    EXPECT_EQ(FormMngr.Form(tfKaSce), nullptr);
    EXPECT_FALSE(FormMngr.KaSceFormAssigned);
    // The fallback of 0 makes a key that was never written fail the check.
    EXPECT_EQ(f->AutoIniFile->ReadInteger("KaSceForm", "Tdwell_ms", 0), 123);
    EXPECT_TRUE(testenv::readFile(UserFolder() + "Ze0.sce").contains("1\t=\t1.000\t2.000\t3.000\t40\r\n"));
    CloseWith(NoSave);
}

TEST_F(ScenarioMainWindow, MeasuredRunUsesTheExportSeparatorAndRestoresThePoint)
{
    TForm1* f = Started();
    TunSendPar.M_MmPerStep = 0.01;
    TunSendPar.M_MaxSteps = 1000;
    f->Settings().SeparForTxtSave = QLatin1Char(',');
    TKaSceForm* w = Open(f);
    ASSERT_NE(w, nullptr);
    w->ActiveGrid()->AppendRow(SceRow(1.5, 0, 2.25, 10));
    w->ActiveGrid()->AppendRow(SceRow(2, 2, 2, 10));
    link.ClearCalls();
    // One answer is queued for each row, since the run takes one measurement per position here.
    for (int k = 0; k < 2; ++k) {
        Ans a;
        a.Side = [] {
            TZresults r;
            // A record without zm_ok counts as an invalid measurement and would bring up a retry
            // question that this test has not scripted.
            r.je_zm = r.zm_ok = true;
            r.FreD = 2.45e9;
            r.Fre = 245000000;
            r.Pinc = 1500;
            r.Pabs = 1500;
            ZmWin->Res = r;
        };
        link.Queue("Command", a);
    }
    w->sbMeasure->setChecked(true);
    // The answers are taken in this order: go on, results file, comment. They must be queued
    // before the click, because the whole run happens inside it.
    prompts.QueueButton(Yes);
    prompts.QueueSaveFile(home.file("comma.txt"));
    prompts.QueueInput("c");
    w->sbPlay->click();
    const auto moves = link.CallsOf("set_mot");
    ASSERT_EQ(moves.size(), 2u);
    // At 0.01 mm per step, 1.5 mm is 150 steps and 2.25 mm is 225. The grid's texts hold a point,
    // so a comma in force while they were read would spoil these numbers.
    EXPECT_EQ(moves[0].Args, (std::vector<int64_t>{150, 0, 225}));
    const QStringList lines = QString::fromUtf8(testenv::readFile(home.file("comma.txt"))).split("\r\n");
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("1\t2450,000\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("\t1,5000E+000\t")) << lines[2].toStdString();
    // The separator is shared by the whole program, so a comma left behind would change every
    // later number text.
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    // A cancelled dialog restores the point too.
    prompts.QueueButton(Yes);
    // An empty path stands for a cancelled save dialog; the button after it answers the message
    // that the procedure was aborted.
    prompts.QueueSaveFile(QString());
    prompts.QueueButton(0);
    w->sbPlay->click();
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    CloseWith(NoSave);
}

// Closing the window while it plays (by its close box, or by "&Scenario..."
// again) or while it measures only asks the run to stop after its row: the
// window closes once the run has returned, writing its section and its file.
TEST_F(ScenarioMainWindow, ACloseDuringPlayOrAMeasuredRunWaitsForTheRun)
{
    // Measure picks the kind of run, ByMenu the way the close is asked for.
    struct Case { const char* Name; bool Measure; bool ByMenu; };
    const Case cases[] = {{"close box during play", false, false},
                          {"menu item during play", false, true},
                          {"close box during a measured run", true, false}};
    TForm1* f = Started();
    TunSendPar.M_MmPerStep = 0.01;
    TunSendPar.M_MaxSteps = 1000;
    // Numbers the cases from 1, which gives dwell times of 201, 202 and 203 and separate results
    // files, so what an earlier case left on disk cannot satisfy a later one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKaSceForm* w = Open(f);
        ASSERT_NE(w, nullptr);
        // Turns null when the window is destroyed, so its end can be seen without touching freed
        // memory.
        QPointer<TKaSceForm> alive(w);
        // Thirty rows in cyclic mode leave plenty to play, so a run that stops at two moves was
        // stopped by the close and did not run out of rows.
        for (int r = 1; r <= 30; ++r) w->ActiveGrid()->AppendRow(SceRow(r / 10.0, 0, 0, 10));
        w->sbCyclic->setChecked(true);
        w->Tdwell_ms = Word(200 + ++n);
        int moves = 0;
        bool closedInRun = false;
        Ans move = Ans::Ok();
        move.Side = [&] {
            // The close comes from the event loop, as a click on the close box does.
            if (++moves == 2)
                QTimer::singleShot(0, f, [&] {
                    if (c.ByMenu)
                        f->Item("miScenario")->trigger();
                    else
                        w->Frame()->close();
                    // The pointer is tested before the flag is read, since a window freed by the
                    // close must give false here and not a crash.
                    closedInRun = alive && w->SceBezi;
                });
        };
        link.SetDefault("set_mot", move);
        if (c.Measure) {
            Ans rec;
            rec.Side = [] {
                TZresults r;
                r.je_zm = r.zm_ok = true;
                r.FreD = 2.45e9;
                ZmWin->Res = r;
            };
            // A default answer serves however many measurements the run makes, where a queue would
            // need their exact number.
            link.SetDefault("Command", rec);
            w->sbMeasure->setChecked(true);
            prompts.QueueButton(Yes);
            prompts.QueueSaveFile(home.file(QString("run%1.txt").arg(n)));
            prompts.QueueInput("c");
        } else {
            // The state of this button is kept in the saved section, so a plain case sets it
            // rather than relying on what the window was opened with.
            w->sbMeasure->setChecked(false);
        }
        w->sbPlay->click();
        EXPECT_TRUE(closedInRun) << "the close came while the run was going";
        EXPECT_EQ(moves, 2) << "the run ended after the row of the close";
        ASSERT_FALSE(alive.isNull()) << "not freed under its run";
        Flush();
        Flush();
        EXPECT_TRUE(alive.isNull()) << "freed once the run had returned";
        EXPECT_EQ(FormMngr.Form(tfKaSce), nullptr);
        EXPECT_FALSE(FormMngr.KaSceFormAssigned);
        EXPECT_EQ(f->AutoIniFile->ReadInteger("KaSceForm", "Tdwell_ms", 0), 200 + n) << "its section was written";
        // The row number is left out of the match, so the row may stand anywhere in the file.
        EXPECT_TRUE(testenv::readFile(UserFolder() + "Ze0.sce").contains("\t=\t0.100\t0.000\t0.000\t10\r\n"));
        if (c.Measure) {
            EXPECT_TRUE(testenv::readFile(home.file(QString("run%1.txt").arg(n))).contains("Scenario aborted"));
        }
        // The scripted answer holds references to locals of this pass, so it has to go before they
        // do.
        link.ResetScript();
    }
    CloseWith(NoSave);
}

// Closing the main window while a scenario plays asks first, stops the play after
// its row and closes everything, saving, once the play has returned.
TEST_F(ScenarioMainWindow, ClosingTheMainWindowDuringPlayWaitsForThePlay)
{
    TForm1* f = Started();
    TunSendPar.M_MmPerStep = 0.01;
    TunSendPar.M_MaxSteps = 1000;
    TKaSceForm* w = Open(f);
    ASSERT_NE(w, nullptr);
    QPointer<TKaSceForm> sce(w);
    for (int r = 1; r <= 30; ++r) w->ActiveGrid()->AppendRow(SceRow(r / 10.0, 0, 0, 10));
    w->sbCyclic->setChecked(true);
    w->Tdwell_ms = 321;
    int moves = 0;
    bool bothAliveAfterClose = false;
    Ans move = Ans::Ok();
    move.Side = [&] {
        if (++moves == 2)
            QTimer::singleShot(0, f, [&] {
                // The question comes up inside close(), so its answer must be queued just before
                // it.
                prompts.QueueButton(Yes);
                f->close();
                bothAliveAfterClose = !form.isNull() && !sce.isNull();
            });
    };
    link.SetDefault("set_mot", move);
    w->sbPlay->click();
    EXPECT_EQ(moves, 2) << "the play ended after the row of the close";
    EXPECT_TRUE(bothAliveAfterClose);
    ASSERT_FALSE(form.isNull()) << "the main window waits for the play to return";
    // The close is finished from the event loop after the play, so events are pumped until the
    // main form is gone, with a time limit in case it never goes.
    EXPECT_TRUE(testenv::PumpUntil([&] {
        Flush();
        return form.isNull();
    }, 30000)) << "closed once the play had returned";
    EXPECT_TRUE(sce.isNull());
    // The form and its settings object no longer exist here, so the file is opened afresh.
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("KaSceForm", "Tdwell_ms", 0), 321) << "saved as answered";
    link.ResetScript();
}

} // namespace
