// A measured scenario in the simulator: the stubs of the model follow the rows
// and every record of the results file comes from the model.
#include "support/tool_host.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "support/test_env.h"
#include "sim_link_fixture.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Plays a measured scenario against the device model instead of scripted answers, so moves and
// records depend on each other as on a real tuner. The fixture clears the shared stub and error
// state and points the user folder at a temporary one. The test then checks where the model's
// stubs ended and whether the reflection changed with them.
class ScenarioSimTest : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        // These are globals and may hold what an earlier test left there.
        StubPos = {0, 0, 0, 0};
        MotErrBits = 0;
        oldUserDir = UserDir;
        UserDir = home.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // The user folder is global too and must not go on pointing at a temporary folder.
        UserDir = oldUserDir;
        SimLinkFixture::TearDown();
    }

    testenv::TempHome home;
    QString oldUserDir;
};

TEST_F(ScenarioSimTest, AMeasuredScenarioRunsAgainstTheModel)
{
    ASSERT_GT(TunSendPar.M_MaxSteps, 100);
    TKaSceForm w(DeviceProfileHost());
    w.show();
    // A toolbar shows or hides a widget through the action that carries it, so the action is
    // looked up from the button.
    for (QAction* a : w.tbSce->actions())
        if (w.tbSce->widgetForAction(a) == w.sbCreateSce) {
            EXPECT_TRUE(a->isVisible()) << "the simulator shows \"Cre\"";
        }
    EXPECT_TRUE(w.miCreateSce->isVisible());
    // Rows are fractions of the model's own travel, so they stay within range whatever its step
    // size.
    const double full = TunSendPar.M_MaxSteps * TunSendPar.M_MmPerStep;
    TPositSGrid& g = *w.ActiveGrid();
    g.AppendRow(SceRow(0, 0, 0, 10));
    g.AppendRow(SceRow(full / 2, 0, full / 4, 10));
    g.AppendRow(SceRow(full, full / 2, 0, 10));
    w.sbMeasure->setChecked(true);
    prompts.QueueButton("&Yes");
    prompts.QueueSaveFile(home.file("sim.txt"));
    prompts.QueueInput("sim");
    w.sbPlay->click();
    // The last row is where the stubs stay: full travel and half of it.
    EXPECT_EQ(model.Tuner.St.StubPos[1], w.MmToSteps(full));
    EXPECT_EQ(model.Tuner.St.StubPos[2], w.MmToSteps(full / 2));
    const QStringList lines = QString::fromUtf8(testenv::readFile(home.file("sim.txt"))).split("\r\n");
    ASSERT_GT(lines.size(), 6);
    QStringList mags;
    // The three records follow two heading lines, so line i holds record i - 1.
    for (int i = 2; i < 5; ++i) {
        const QStringList f = lines[i].split('\t');
        ASSERT_GT(f.size(), 3) << lines[i].toStdString();
        EXPECT_EQ(f[0], QString::number(i - 1));
        mags << f[2];
    }
    EXPECT_NE(mags[0], mags[2]) << "the model's reflection follows the stubs";
    EXPECT_EQ(lines[7], "Scenario completed");
}

} // namespace
