// The menus, tool bars and status bar of the main window, and what the service
// edition changes.
#include "main_form_fixture.h"
#include <algorithm>
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

using K = ScriptedPrompts::Kind;

// Two depths of set-up are in use. Make only builds the form, which is enough for captions and
// bindings. Started also runs the start-up against the scripted device, which the tests on saved
// setups, tool bars and the tuner record rely on; the answer given to CloseWith then decides
// whether the setup is saved.
class MainMenus : public MainFormFixture {};

// Compares the items with a table, then the order of the top menus and of part of "More", and last
// the items that stay off.
TEST_F(MainMenus, EveryItemIsThereWithItsCaptionAndShortcut)
{
    TForm1* f = Make();
    struct Case { const char* name; const char* caption; const char* shortcut; };
    const Case cases[] = {
        {"miPicToClipb", "&Copy Picture", "Ctrl+C"}, {"miSaveResults", "Save &Results", "Ctrl+S"},
        {"miSaveStp", "S&ave Setup", "F2"},          {"miLoadStp", "L&oad Setup", "F3"},
        {"miExit", "E&xit", "Alt+X"},                {"miExitNoIni", "Exit (no setup)", "Alt+A"},
        {"miSweep", "&Run-Pause", "F9"},             {"miSamplSetup", "&Sampling Setup...", "Ctrl+Q"},
        {"miPtsPerSweep", "&Points per Sweep", "Ctrl+N"}, {"PlaneExt1", "Plane &Ext", "Ctrl+E"},
        {"miRstSrv", "&Restart Server", "F7"},       {"miDaqSetup", "DAQ Setup...", "Ctrl+D"},
        {"Impress1", "&Impress All", "F10"},         {"miClrAll", "&Clear All", "Ctrl+B"},
        {"Redraw1", "&Redraw All", "Ctrl+R"},        {"miCanBus", "C&AN Bus (250 kBd)...", ""},
        {"miComPort", "&COM Port...", ""},           {"miCloseAllDisplays", "Close All &Displays", ""},
        {"miFormColor", "&Main Window Color...", ""}, {"miHelp", "&Contents", ""}, {"miAbout", "&About...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* a = f->Item(c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), c.caption);
        // Both sides are compared as key sequences, so the spelling of a shortcut in the table
        // does not have to match Qt's own text for it.
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut));
    }
    QStringList tops;
    for (QAction* a : f->menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"&File", "&Zelto", "T&uner", "&Window", "&View", "Co&mmun", "T&ools", "H&elp"}));
    // "More" holds the suspend switch, then the power calibration and the server items.
    auto names = [](const QMenu* M) {
        QStringList n;
        for (const QAction* a : M->actions()) n << a->objectName();
        return n;
    };
    const QStringList more = names(f->Item("miMore")->menu());
    // indexOf gives -1 for a missing name, while the right side is never below 0. A missing
    // miPowCal therefore fails here, and a missing miStopSrv fails in the next check.
    EXPECT_EQ(more.indexOf("miPowCal"), more.indexOf("miSuspend") + 1) << more.join(' ').toStdString();
    EXPECT_EQ(more.indexOf("miStopSrv"), more.indexOf("miPowCal") + 1) << more.join(' ').toStdString();
    EXPECT_FALSE(names(f->Menu(QStringLiteral("mZelto"))).contains("miPowCal"));
    // Until a device with a tuner is initialised the tuner menu stays off.
    EXPECT_FALSE(f->Menu(QStringLiteral("mTuner"))->menuAction()->isEnabled());
    // The items this edition never offers are there, hidden and off for good.
    for (const char* n : {"miLoadPic", "miPastePic"}) {
        EXPECT_FALSE(f->Item(n)->isEnabled()) << n;
        EXPECT_FALSE(f->Item(n)->isVisible()) << n;
        EXPECT_FALSE(f->PendingItems().contains(n)) << n;
    }
    EXPECT_TRUE(f->PendingItems().isEmpty()) << f->PendingItems().join(' ').toStdString();
    EXPECT_EQ(f->Item("sbSavePic")->property("Tag").toInt(), 1);
    // A property that was never set reads as 0 here, so a value other than 0 also proves that the
    // tag exists.
    EXPECT_EQ(f->Item("miMakeCfg")->property("Tag").toInt(), 102);
    EXPECT_EQ(f->Item("sbPoints")->toolTip(), "Number of x-axis points\r\ndisplayed in graphs");
}

// An item is enabled because a handler is bound to it, in every edition: what a
// later window binds works at once, what nobody binds stays off, and what each
// edition binds of its own (the simulator's notices) is on.
TEST_F(MainMenus, BoundItemsAreEnabledAndUnboundOnesAreNot)
{
    const TBuildProfile editions[] = {Serial, Service, TBuildProfile{TBuildProfile::Sim, false}};
    for (const TBuildProfile& p : editions) {
        SCOPED_TRACE(p.ProgramName().toStdString() + (p.IsSim() ? " sim" : ""));
        TForm1* f = Make(p);
        // Every enabled item has a handler bound; every other one is pending.
        for (const char* n : {"miExit", "miSweep", "sbRun1", "ZmStop1", "miFinishSwp", "miHelp"}) {
            EXPECT_TRUE(f->Item(n)->isEnabled()) << n;
            EXPECT_FALSE(f->PendingItems().contains(n)) << n;
        }
        for (const char* n : {"miLoadPic", "miPastePic"}) EXPECT_FALSE(f->Item(n)->isEnabled()) << n;
        EXPECT_TRUE(f->Item("miSendToZelto")->isEnabled()) << "the simulator's answer is a notice";
        // Belongs to this pass of the loop and is used by the bound handler, so the form is
        // deleted before the pass ends.
        int calls = 0;
        f->Item("miPastePic")->setVisible(true);  // a hidden item cannot be triggered
        // Binds long after the form was built, as a window made later would. This alone has to
        // enable the item and take it off the pending list.
        f->Bind("miPastePic", [&] { ++calls; });
        EXPECT_TRUE(f->Item("miPastePic")->isEnabled());
        EXPECT_FALSE(f->PendingItems().contains("miPastePic"));
        f->Item("miPastePic")->trigger();
        EXPECT_EQ(calls, 1);
        f->Item("miLoadPic")->trigger();  // unbound: nothing happens, nothing breaks
        EXPECT_FALSE(f->Item("miLoadPic")->isEnabled());
        delete f;
        // The form was deleted by hand, so the fixture must not go on holding it when the next
        // edition is made.
        form = nullptr;
    }
}

// Starts the full edition and the service edition in turn and compares the two, then starts the
// service edition again to show that its notice does not return.
TEST_F(MainMenus, ServiceEditionDiffers)
{
    // Both lists are checked in both editions: these items are visible exactly when service is
    // false, those in the next list exactly when it is true.
    const char* hiddenInService[] = {"miScenario", "miSaveResults", "sbSaveRes", "miViewLogWin", "miViewSingleShot",
                                     "miViewResMini", "miDdeOn", "miDdeDelim", "miDdeWait", "miNewDisp", "sbNewDisp"};
    const char* shownInService[] = {"miReinstall", "sbReinst", "miReprogMot"};
    for (bool service : {false, true}) {
        SCOPED_TRACE(service ? "service" : "full");
        ScriptHealthyDevice(60);
        // Queued before Started, which shows the notice and needs the answer at once. The full
        // edition has no such notice, so an answer queued for it would be left over.
        if (service) prompts.QueueButton("&OK");  // the first-start notice
        TForm1* f = Started(service ? Service : Serial);
        for (const char* n : hiddenInService) EXPECT_EQ(f->Item(n)->isVisible(), !service) << n;
        for (const char* n : shownInService) EXPECT_EQ(f->Item(n)->isVisible(), service) << n;
        EXPECT_EQ(f->Menu(QStringLiteral("mWindow"))->menuAction()->isVisible(), !service);
        EXPECT_EQ(QCoreApplication::applicationName(), service ? "ZelTool" : "ZelSoft");
        EXPECT_EQ(f->windowTitle().startsWith(service ? "ZelTool for ZELTO Autotuners (RS232) V "
                                                      : "ZelSoft for ZELTO Autotuners (RS232) V "),
                  true) << f->windowTitle().toStdString();
        EXPECT_EQ(f->windowTitle().contains(" - SERVICE TOOL"), service);
        EXPECT_EQ(f->NewStyleIniFPath, IniPath(service ? "KaTool_rs.ini" : "Ka_rs.ini"));
        const int scrW = QGuiApplication::primaryScreen()->size().width();
        // The service tool takes a third of the screen and the full program half of it, within
        // limits. On a screen 1920 wide that is 640 and 960; on one 900 wide, a third would be 300
        // and is raised to 400.
        EXPECT_EQ(f->width(), std::clamp(service ? scrW / 3 : scrW / 2, 400, scrW - 10));
        // The service tool opens results, system info and tuner view unless told otherwise.
        // (A window this program can make is made, which clears its wish.)
        auto wanted = [](TToolForm t) { return FormMngr.OpenFlag(t) || FormMngr.AssignedFlag(t); };
        // For the full edition this says only that the three are not all wanted; one or two of
        // them may be.
        EXPECT_EQ(wanted(tfZeRes) && wanted(tfSysInfo) && wanted(tfKaPic), service);
        // Saving matters here: the second service start further down reads the setup stored by
        // this one.
        CloseWith(Yes);
    }
    // The notice comes at the first start only.
    const auto notices = prompts.Of(K::Message);
    int shown = 0;
    // Each match adds 1. Filtering by text leaves out other messages shown in the same starts.
    for (const auto& m : notices) shown += m.Text.startsWith("ZelTool is the service tool");
    EXPECT_EQ(shown, 1);
    ScriptHealthyDevice(60);
    // No answer is queued for a notice this time, and the total over all starts has to stay at 1.
    TForm1* again = Started(Service);
    EXPECT_FALSE(again->ShowToolWarning);
    CloseWith(Yes);
    shown = 0;
    for (const auto& m : prompts.Of(K::Message)) shown += m.Text.startsWith("ZelTool is the service tool");
    EXPECT_EQ(shown, 1);
    // The default is true, so a key missing from the file would fail the check just as a wrong
    // value would.
    EXPECT_FALSE(TIniFile(IniPath("KaTool_rs.ini")).ReadBool("ZeltoForm", "ShowToolWarning", true));
}

// Gives the service edition a setup with a display section, and checks that no display is made
// from it and that saving drops the section.
TEST_F(MainMenus, ServiceEditionHasNoDisplayWindow)
{
    // Not even from a setup that holds one.
    WriteIni("[DForm_0]\r\nTop=10\r\nLeft=10\r\n[ZeltoForm]\r\nShowToolWarning=0\r\n", "KaTool_rs.ini");
    TForm1* f = Started(Service);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->DisplWindowCount(), 0);
    // Looks through the subwindows themselves too, so the result does not rest on the display
    // count alone.
    for (QMdiSubWindow* s : f->MdiArea->subWindowList())
        EXPECT_NE(s->windowTitle(), "Mag - Input") << "a display window";
    CloseWith(Yes);
    EXPECT_FALSE(TIniFile(IniPath("KaTool_rs.ini")).SectionExists("DForm_0"));
    // The full edition makes its first one.
    ScriptHealthyDevice(60);
    EXPECT_EQ(Started(Serial)->DisplWindowCount(), 1);
    CloseWith(NoSave);
}

// The notice has to be marked as shown at the moment it is shown. Neither a start that fails nor
// an exit without saving may bring it back.
TEST_F(MainMenus, ServiceNoticeIsShownOnceEvenWhenTheStartFails)
{
    auto notices = [this] {
        int n = 0;
        for (const auto& m : prompts.Of(K::Message)) n += m.Text.startsWith("ZelTool is the service tool");
        return n;
    };
    // Two failed starts (no COM port), then a good one that is left without saving.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Answers are used in the order they are queued. The first run meets the notice and then
        // the failure, the second only the failure, so an extra answer there would be left for a
        // later prompt.
        if (run == 0) prompts.QueueButton("&OK");   // the notice
        prompts.QueueButton("&OK");                 // the failure
        Start(Make(Service, false, true));
        // A failed start has to take the form down by itself; no close is requested here.
        EXPECT_TRUE(form.isNull()) << "the start-up failed";
        EXPECT_EQ(notices(), 1);
        // The form never reached a normal close, so the flag must have been written during the
        // start.
        EXPECT_FALSE(TIniFile(IniPath("KaTool_rs.ini")).ReadBool("ZeltoForm", "ShowToolWarning", true));
    }
    ScriptHealthyDevice(60);
    TForm1* f = Started(Service);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->ShowToolWarning);
    EXPECT_EQ(notices(), 1) << "not again";
    // Leaves without saving the setup. The flag checked below can therefore only come from the
    // earlier write.
    f->miExitNoIniClick();
    Flush();
    EXPECT_FALSE(TIniFile(IniPath("KaTool_rs.ini")).ReadBool("ZeltoForm", "ShowToolWarning", true));
}

// Hides both bars and brings the signal bar back first. It then has the top place to itself, so
// the standard bar has to be put above it on its return and not simply after it.
TEST_F(MainMenus, ToolBarsToggleAndTheStandardOneReturnsToTheTop)
{
    TForm1* f = Started();
    QAction* std = f->Item("miViewTbar");
    QAction* sig = f->Item("miViewSgnlTbar");
    sig->trigger();
    EXPECT_TRUE(f->ToolBar(QStringLiteral("tbSignl"))->isHidden());
    std->trigger();
    EXPECT_TRUE(f->ToolBar(QStringLiteral("tbStandard"))->isHidden());
    sig->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ToolBar(QStringLiteral("tbSignl"))->isHidden());
    EXPECT_EQ(f->toolBarArea(f->ToolBar(QStringLiteral("tbSignl"))), Qt::TopToolBarArea);
    std->trigger();
    // The layout is brought up to date by events, so they have to be handled before the positions
    // are compared.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ToolBar(QStringLiteral("tbStandard"))->isHidden());
    EXPECT_LT(f->ToolBar(QStringLiteral("tbStandard"))->geometry().top(), f->ToolBar(QStringLiteral("tbSignl"))->geometry().top());
    // Emitted by hand in place of opening the menu, so that the check marks are up to date before
    // they are read.
    f->Menu(QStringLiteral("mView"))->aboutToShow();
    EXPECT_TRUE(std->isChecked());
    EXPECT_TRUE(sig->isChecked());
    CloseWith(NoSave);
}

// Tries a cancelled choice first, which must change nothing, and then a real one, which has to
// reach the window and the saved setup.
TEST_F(MainMenus, WindowColourFromDialogIsKeptAndSaved)
{
    TForm1* f = Started();
    const int32_t before = f->BkgColor;
    prompts.QueueColor(QColor());   // cancelled
    f->Item("miFormColor")->trigger();
    EXPECT_EQ(f->BkgColor, before);
    EXPECT_EQ(f->WindowColor(), before);

    prompts.QueueColor(QColor(0x10, 0x20, 0x30));
    // A double click on the client area opens the same dialog.
    QTest::mouseDClick(f->MdiArea->viewport(), Qt::LeftButton);
    // One dialog came from the menu item and one from the double click, so the count shows that
    // the click opened it.
    EXPECT_EQ(prompts.Of(K::Color).size(), 2u);
    // The stored number holds red in the lowest byte and blue in the highest: red 0x10, green 0x20
    // and blue 0x30 give 0x302010.
    EXPECT_EQ(f->BkgColor, 0x302010);
    EXPECT_EQ(f->WindowColor(), 0x302010);
    CloseWith(Yes);
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("ZeltoForm", "BkgColor", 0), 0x302010);
}

// Calls the switch directly, without a run, and checks both directions. Of the top menus only
// mZelto stays enabled, and some single commands are turned off by themselves.
TEST_F(MainMenus, RunLoopDisablesAllButTheFirstCommands)
{
    TForm1* f = Started();
    f->EnableMenusForRun(true);
    for (QMenu* m : {f->Menu(QStringLiteral("mFile")), f->Menu(QStringLiteral("mTuner")), f->Menu(QStringLiteral("mWindow")), f->Menu(QStringLiteral("mView")), f->Menu(QStringLiteral("mCommun")), f->Menu(QStringLiteral("mTools")), f->Menu(QStringLiteral("mHelp"))})
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->title().toStdString();
    EXPECT_TRUE(f->Menu(QStringLiteral("mZelto"))->menuAction()->isEnabled());
    EXPECT_FALSE(f->Item("miFinishSwp")->isEnabled());
    EXPECT_FALSE(f->Item("miSuspend")->isEnabled());
    EXPECT_FALSE(f->Item("sbHelp")->isEnabled());
    EXPECT_FALSE(f->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
    f->EnableMenusForRun(false);
    EXPECT_TRUE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
    EXPECT_TRUE(f->Item("miFinishSwp")->isEnabled());
    EXPECT_TRUE(f->Item("sbHelp")->isEnabled());
    EXPECT_TRUE(f->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
    // Ending the run does not simply turn this menu on: without a tuner it has to stay off, as it
    // was before.
    EXPECT_EQ(f->Menu(QStringLiteral("mTuner"))->menuAction()->isEnabled(), f->TunerPresent);
    // Items of later work stay off.
    EXPECT_FALSE(f->Item("miLoadPic")->isEnabled());
    CloseWith(NoSave);
}

// Fills the tuner settings with known values and checks that the captions are rebuilt from them
// when the menu is about to open.
TEST_F(MainMenus, TunerMenuCaptionsShowTheAutotuneRecord)
{
    TForm1* f = Started();
    // The numbers differ from one another, so a caption that took its value from the wrong field
    // would be noticed.
    AtunPar.IsOn = 1;
    AtunPar.Toler_mU = 25;
    AtunPar.Targ_mU = 40;
    AtunPar.Smooth = 3;
    AtunPar.Delay5b = 7;
    AtunPar.WaitRF = 0;
    AtunPar.Pause_10ms = 12;
    SrchStp.HystDg = 9;
    ZmWin->MotRefreshMs = 250;
    // Emitted by hand in place of opening the menu. It has to come after the settings above, as
    // the captions are made from the values found at this moment.
    f->Menu(QStringLiteral("mTuner"))->aboutToShow();
    EXPECT_EQ(f->Item("miAtActive")->text(), "&Active  (YES)");
    EXPECT_EQ(f->Item("miAutoT")->text(), "&Autotune  (ON)");
    EXPECT_TRUE(f->Item("miAutoT")->isChecked());
    EXPECT_EQ(f->Item("miToler")->text(), "&Toler  (25)");
    EXPECT_EQ(f->Item("miTarget")->text(), "Target  (40)");
    EXPECT_EQ(f->Item("miKaSmooth")->text(), "S&mooth  (3)");
    EXPECT_EQ(f->Item("miKaDelay")->text(), "De&lay  (7)");
    EXPECT_EQ(f->Item("miWaitRF")->text(), "Wait &RF  (NO)");
    // The field counts in steps of 10 ms while the caption shows milliseconds: 12 * 10 = 120.
    EXPECT_EQ(f->Item("miTunPause")->text(), "&Pause (ms)  (120)");
    EXPECT_EQ(f->Item("miMrefresh")->text(), "&Motors Refresh  (250 ms)");
    EXPECT_EQ(f->Item("miHyst")->text(), "&Hysteresis  (9)");
    CloseWith(NoSave);
}

// A hint is shown when an action is hovered, and ClrSBar1 empties the same panel again.
TEST_F(MainMenus, HintsGoToTheSecondStatusPanel)
{
    TForm1* f = Started();
    // hover() emits the action's signal directly, so the test needs neither a mouse nor a visible
    // button.
    f->Item("sbZmStop")->hover();
    EXPECT_EQ(f->StatusPanel(1)->text(), "Stop Zelto to standstill");
    f->ClrSBar1();
    EXPECT_TRUE(f->StatusPanel(1)->text().isEmpty());
    CloseWith(NoSave);
}

} // namespace
