// The simulator's wiring in a main window: the model window made at start with
// the link over its model, the scenario maker shown by the scenario window's
// create command, the tools' announcements reaching the model window that lives,
// and nothing left listening once the windows are gone.
#include "support/tool_host.h"
#include "app/form_mngr.h"
#include "app/starters/zesim_shell.h"
#include "app/tool_events.h"
#include "app/tools/scenario/scenario_form.h"
#include "common/numeric_helpers.h"
#include "common/screen_size.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include "serial/port_object.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

namespace {

class ZeSimShellTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        device.Renew(Sim);
    }
    void TearDown() override
    {
        if (form) CloseWith(NoSave);
        MainFormFixture::TearDown();
    }
    // What the program entry does with the shell's parts, up to the message loop.
    void StartWith(TZeSimShell& Shell, TProgramParts& Parts)
    {
        Parts = Shell.Parts(false);
        form = new TForm1(Sim, Parts.MakeStarter());
        Parts.BeforeShow(*form);
        Start(form);
        ASSERT_TRUE(form->StartUpFinished());
    }
    // ... and after it.
    void EndWith(TProgramParts& Parts)
    {
        CloseWith(NoSave);
        ASSERT_TRUE(form.isNull());
        Parts.AfterMainWindow();
        Flush();
    }
    static inline const TBuildProfile Sim{TBuildProfile::Sim, false};
};

TEST_F(ZeSimShellTest, TheModelWindowAndTheMakerComeWithTheMainWindow)
{
    TZeSimShell shell;
    TProgramParts parts;
    StartWith(shell, parts);
    ASSERT_FALSE(shell.Mdl.isNull()) << "the model is the simulator's device: there from the start";
    EXPECT_TRUE(FormMngr.ZeMdlFormAssigned);
    EXPECT_EQ(FormMngr.ZeMdlForm(), shell.Mdl.data());
    EXPECT_EQ(shell.Mdl->windowTitle(), "Zelto Model");
    EXPECT_EQ(shell.Link.Model(), &shell.Mdl->Model);
    EXPECT_EQ(CurrentLink(), &shell.Link);
    EXPECT_TRUE(Com232.Simulated) << "the COM-port dialog's tests succeed at once";

    ASSERT_FALSE(shell.Maker.isNull());
    EXPECT_FALSE(shell.Maker->isVisible());
    {
        TKaSceForm sce(DeviceProfileHost());
        sce.show();
        sce.ScenarioPath = home.file("mine.sce");
        sce.sbCreateSce->click();
        EXPECT_TRUE(shell.Maker->isVisible());
        EXPECT_EQ(shell.Maker->ScePath(), home.file("mine.sce"));
    }

    shell.Mdl->Model.Tuner.Btune1 = false;
    emit ToolEvents().ArmModelTune();
    EXPECT_TRUE(shell.Mdl->Model.Tuner.Btune1) << "measure-and-tune tunes the model once";

    // A model window that is gone hears nothing more; the next one does.
    auto* sub = qobject_cast<QMdiSubWindow*>(shell.Mdl->parentWidget());
    ASSERT_NE(sub, nullptr) << "the model window lives in the main window";
    sub->close();
    Flush();
    ASSERT_TRUE(shell.Mdl.isNull());
    EXPECT_FALSE(FormMngr.ZeMdlFormAssigned);
    EXPECT_EQ(shell.Link.Model(), nullptr);
    emit ToolEvents().ArmModelTune();
    emit ToolEvents().BilinTransformChanged();
    emit ToolEvents().DrawChartWatermark();
    ASSERT_NE(FormMngr.VytvorZeMdlForm(QString()), nullptr);
    ASSERT_FALSE(shell.Mdl.isNull());
    EXPECT_EQ(shell.Link.Model(), &shell.Mdl->Model);
    shell.Mdl->Model.Tuner.Btune1 = false;
    emit ToolEvents().ArmModelTune();
    EXPECT_TRUE(shell.Mdl->Model.Tuner.Btune1);

    EndWith(parts);
    EXPECT_TRUE(shell.Mdl.isNull());
    EXPECT_TRUE(shell.Maker.isNull());
    EXPECT_FALSE(FormMngr.ZeMdlKnown());
    EXPECT_FALSE(Com232.Simulated) << "the next main window of the process finds real ports";
}

// Two main windows one after the other, each with its shell (two tests in one
// process): the first one's windows and listeners are all gone with it.
// The simulator's settings file unreadable (a folder in its place): one notice
// as it is read, none from the model window or the main window at the close,
// and the file stays as it was.
TEST_F(ZeSimShellTest, AnUnreadableSettingsFileIsToldOnceAtStart)
{
    const QString ini = home.path() + "/Quarix/ZeSim/ZeSim.ini";
    ASSERT_TRUE(QDir().mkpath(ini + "/inside"));
    TZeSimShell shell;
    TProgramParts parts;
    prompts.QueueButton("&OK");
    StartWith(shell, parts);
    QStringList texts = prompts.MessageTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("The setup file\r\n   " + ini + "\r\ncould not be read: ")) << texts[0].toStdString();
    ASSERT_FALSE(shell.Mdl.isNull());

    CloseWith(Yes);
    ASSERT_TRUE(form.isNull());
    parts.AfterMainWindow();
    Flush();
    texts = prompts.MessageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[1].startsWith("Terminate ")) << texts[1].toStdString();
    EXPECT_TRUE(QFileInfo(ini + "/inside").isDir());
}

TEST_F(ZeSimShellTest, ASecondShellHearsAloneWhatTheToolsAnnounce)
{
    QPointer<TMakeSceForm> firstMaker;
    {
        TZeSimShell first;
        TProgramParts parts;
        StartWith(first, parts);
        firstMaker = first.Maker;
        EndWith(parts);
    }
    EXPECT_TRUE(firstMaker.isNull());
    // Nothing of the first shell listens any more.
    emit ToolEvents().ShowSceMaker(home.file("nobody.sce"));
    emit ToolEvents().RflCaptionsRefreshed();
    emit ToolEvents().ArmModelTune();

    TZeSimShell second;
    TProgramParts parts;
    StartWith(second, parts);
    ASSERT_FALSE(second.Maker.isNull());
    emit ToolEvents().ShowSceMaker(home.file("second.sce"));
    EXPECT_TRUE(second.Maker->isVisible());
    EXPECT_EQ(second.Maker->ScePath(), home.file("second.sce"));
    // The system info window's model actions reach the live model window only.
    const TZeMdlFormKind& kind = FormMngr.ZeMdlKind();
    ASSERT_TRUE(kind.LoadMem);
    ASSERT_TRUE(kind.SetMaxInsertion);
    EXPECT_EQ(kind.LoadMem(nullptr, home.file("none.mem")), 95) << "no model window: the file is not found";
    kind.SetMaxInsertion(nullptr, 1.0);
    EndWith(parts);
}

// The model window keeps its place in the main window's client area, as every
// other child there does: its section's "Top" and "Left" (140 and 280 at the
// first start), each clamped to 0 .. the screen's size - 500, are where its
// frame stands, and the close writes the frame's place back.
TEST_F(ZeSimShellTest, TheModelWindowStandsWhereItsSectionPutsIt)
{
    const QSize scr = ScreenSize();
    struct Case { int top, left; };
    const Case cases[] = {{-1, -1}, {30, 5000}, {-20, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top << "," << c.left);
        const QString ini = home.path() + "/Quarix/ZeSim/ZeSim.ini";
        QFile::remove(ini);
        if (c.top != -1) {
            QDir().mkpath(QFileInfo(ini).path());
            TIniFile set(ini);
            set.WriteInteger("Model", "Top", c.top);
            set.WriteInteger("Model", "Left", c.left);
            ASSERT_TRUE(set.UpdateFile());
        }
        const QPoint want(Clamp(0, c.left == -1 ? 280 : c.left, scr.width() - 500),
                          Clamp(0, c.top == -1 ? 140 : c.top, scr.height() - 500));
        TZeSimShell shell;
        TProgramParts parts;
        StartWith(shell, parts);
        ASSERT_FALSE(shell.Mdl.isNull());
        auto* sub = qobject_cast<QMdiSubWindow*>(shell.Mdl->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->parentWidget(), form->MdiArea->viewport()) << "a child of the client area";
        const QPoint at = sub->geometry().topLeft();
        EXPECT_EQ(at, want) << "at " << at.x() << "," << at.y() << ", not " << want.x() << "," << want.y();
        prompts.QueueButton(QStringLiteral("&Yes"));
        form->close();
        Flush();
        ASSERT_TRUE(form.isNull());
        parts.AfterMainWindow();
        Flush();
        const TIniFile back(ini);
        EXPECT_EQ(back.ReadInteger("Model", "Top", -1), want.y());
        EXPECT_EQ(back.ReadInteger("Model", "Left", -1), want.x());
        device.Renew(Sim);
    }
}

} // namespace
