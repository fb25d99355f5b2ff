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
#include <QToolButton>

namespace {

class ScenarioMainWindow : public MainFormFixture {
protected:
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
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
    w->Tdwell_ms = 123;
    a->trigger();
    Flush();
    EXPECT_EQ(FormMngr.Form(tfKaSce), nullptr);
    EXPECT_FALSE(FormMngr.KaSceFormAssigned);
    EXPECT_EQ(f->AutoIniFile->ReadInteger("KaSceForm", "Tdwell_ms", 0), 123);
    EXPECT_TRUE(testenv::readFile(UserFolder() + "Ze0.sce").contains("1\t=\t1.000\t2.000\t3.000\t40\r\n"));
    CloseWith(NoSave);
}

TEST_F(ScenarioMainWindow, MeasuredRunUsesTheExportSeparatorAndRestoresThePoint)
{
    TForm1* f = Started();
    TunSendPar.M_MmPerStep = 0.01;
    TunSendPar.M_MaxSteps = 1000;
    f->SeparForTxtSave = QLatin1Char(',');
    TKaSceForm* w = Open(f);
    ASSERT_NE(w, nullptr);
    w->ActiveGrid()->AppendRow(SceRow(1.5, 0, 2.25, 10));
    w->ActiveGrid()->AppendRow(SceRow(2, 2, 2, 10));
    link.ClearCalls();
    for (int k = 0; k < 2; ++k) {
        Ans a;
        a.Side = [] {
            TZresults r;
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
    prompts.QueueButton(Yes);
    prompts.QueueSaveFile(home.file("comma.txt"));
    prompts.QueueInput("c");
    w->sbPlay->click();
    const auto moves = link.CallsOf("set_mot");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].Args, (std::vector<int64_t>{150, 0, 225}));
    const QStringList lines = QString::fromUtf8(testenv::readFile(home.file("comma.txt"))).split("\r\n");
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("1\t2450,000\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("\t1,5000E+000\t")) << lines[2].toStdString();
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    // A cancelled dialog restores the point too.
    prompts.QueueButton(Yes);
    prompts.QueueSaveFile(QString());
    prompts.QueueButton(0);
    w->sbPlay->click();
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    CloseWith(NoSave);
}

} // namespace
