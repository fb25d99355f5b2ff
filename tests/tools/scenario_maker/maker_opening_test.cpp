// How the maker is reached and what its clipboard and clear commands do: the
// scenario window's create button and menu item hand over its scenario path.
#include "support/tool_host.h"
#include "app/tool_events.h"
#include "app/tools/scenario/scenario_form.h"
#include "maker_fixture.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

class MakerOpening : public MakerFixture {};

TEST_F(MakerOpening, TheScenarioWindowsCreateCommandsShowTheMakerWithItsPath)
{
    QStringList shown;
    QObject listener;
    QObject::connect(&ToolEvents(), &TToolEvents::ShowSceMaker, &listener, [&](const QString& P) { shown << P; });
    {
        TKaSceForm sce(DeviceProfileHost());
        sce.show();
        for (QAction* a : sce.tbSce->actions()) {
            if (sce.tbSce->widgetForAction(a) == sce.sbCreateSce) {
                EXPECT_TRUE(a->isVisible()) << "the simulator shows the create button";
            }
        }
        EXPECT_TRUE(sce.miCreateSce->isVisible());
        EXPECT_TRUE(sce.sbCreateSce->isEnabled());
        sce.ScenarioPath = home.file("old.sce");
        // The tool bar may hold the button in its overflow: pressed as the menu would.
        sce.sbCreateSce->click();
        sce.miCreateSce->trigger();
        sce.EnableSceControls(false);
        sce.sbCreateSce->click();  // not while a scenario plays
    }
    EXPECT_EQ(shown, QStringList({home.file("old.sce"), home.file("old.sce")}));
}

TEST_F(MakerOpening, ClipboardAndClearCommands)
{
    Pattern("0", "50", "50", false);
    Click(maker->bCreateRho);
    Click(maker->bMakeSce);
    Click(maker->bSceToClip);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), maker->meOut->toPlainText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("[Scenario Info]\n"));
    Click(maker->bInpToClipb);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), maker->meIn->toPlainText());
    Click(maker->bClrSce);
    EXPECT_TRUE(maker->meOut->toPlainText().isEmpty());
    EXPECT_FALSE(maker->meIn->toPlainText().isEmpty()) << "the list stays";
    Click(maker->bClrIn);
    EXPECT_TRUE(maker->meIn->toPlainText().isEmpty());
    EXPECT_TRUE(prompts.Log().empty());
}

} // namespace
