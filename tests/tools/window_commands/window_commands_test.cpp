// The "&Window" menu's display commands in a started main window: new displays,
// arranging, closing display and tool windows, the actions on every display and
// the points-per-sweep and pre-trigger prompts.
#include "app/tools/window_commands/arrange.h"
#include "device/device_object.h"
#include "device/sweeps.h"
#include "plots/dlg_ze_scale.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include "results_fixture.h"
#include "support/qstring_printer.h"
#include "support/screen_sizes.h"
#include "common/screen_size.h"
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

using K = ScriptedPrompts::Kind;

// Triggers the window commands on a started main window and checks the child windows, the fitted
// size, the traces and the prompts. The helpers collect the display forms, add more of them and
// work out the heights that the expected sizes need. The drawing cases share ZmWin->LastSwp as the
// sweep that commands draw from or clear. Closing and activating windows is partly finished by the
// event loop, so Flush runs before such results are checked. Each fixture case closes the main
// window through CloseWith.
class WindowCommands : public ResultsFixture {
protected:
    // Keeps the order of DisplayWindows, on which the cases rely when they index the list. A
    // widget of another class would enter it as null.
    QList<TGDisplForm*> Displays(TForm1* F)
    {
        QList<TGDisplForm*> l;
        for (QWidget* w : F->DisplayWindows()) l << qobject_cast<TGDisplForm*>(w);
        return l;
    }
    // Display windows until there are N.
    void DisplaysUpTo(TForm1* F, int N)
    {
        while (F->DisplWindowCount() < N) F->Item("miNewDisp")->trigger();
        Flush();
    }
    // A form in the MDI area has its QMdiSubWindow as parent. For any other parent, or none, the
    // result is null, which the service tool case uses to fall back to the form itself.
    static QMdiSubWindow* FrameOf(QWidget* W) { return qobject_cast<QMdiSubWindow*>(W->parentWidget()); }
    // The height the main window needs beyond its child area. The expected heights below are the
    // children's lowest edge, or the least height, plus this sum and ArrangeMargin.
    static int Bars(TForm1* F)
    {
        return F->ToolBar(QStringLiteral("tbStandard"))->sizeHint().height() + F->ToolBar(QStringLiteral("tbSignl"))->sizeHint().height() + HiddenToolBarHeight +
               F->statusBar()->sizeHint().height() + F->menuBar()->sizeHint().height();
    }
    // Looks at the first trace only: 2 means that the two records of FillSweep are drawn, 0 that
    // the trace is empty.
    static double TraceLength(TGDisplForm* D) { return D->Dspl->TracesToDraw[0].TraceLength(); }
};

TEST_F(WindowCommands, ArrangeCascadesTheChildrenAndFitsTheMainWindow)
{
    TForm1* f = Started();
    DisplaysUpTo(f, 3);
    const QList<TGDisplForm*> d = Displays(f);
    // Once cascaded to (5,5), (85,25) and (165,45), the children end at 305, 285 and 415 on the
    // right and at 205, 175 and 395 at the bottom, so the last one decides both measures.
    FrameOf(d[0])->resize(300, 200);
    FrameOf(d[1])->resize(200, 150);
    FrameOf(d[2])->resize(250, 350);
    f->Item("miArrange")->trigger();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FrameOf(d[i])->pos(), QPoint(80 * i + 5, 20 * i + 5)) << i;
    // Right edge 165 + 250 = 415 stays below 600: the narrow width; bottom 45 + 350.
    EXPECT_EQ(f->width(), ArrangeMinWidth);
    EXPECT_EQ(f->height(), 45 + 350 + Bars(f) + ArrangeMargin);

    // The last child now ends at 165 + 500 = 665, past the narrow limit, while the lowest edge is
    // the first child's 205, so the width follows the children and the height falls back to its
    // minimum.
    FrameOf(d[2])->resize(500, 100);
    f->Item("sbArrange")->trigger();
    EXPECT_EQ(f->width(), 165 + 500 + ArrangeMargin) << "wide children widen the window";
    EXPECT_EQ(f->height(), ArrangeMinHeight + Bars(f) + ArrangeMargin) << "short children: the least height";

    f->CloseDisplays(0);
    Flush();
    // Another size is set first, so that the result of the earlier fit cannot pass for a new one.
    f->resize(900, 700);
    f->Item("miArrange")->trigger();
    EXPECT_EQ(f->size(), QSize(ArrangeMinWidth, ArrangeMinHeight + Bars(f) + ArrangeMargin)) << "no children";
    CloseWith(NoSave);
}

// The fit never makes the main window larger than the screen less 10 (the bound
// its stored size is read with), and a window that grew past the screen's edge
// moves back onto it; a fit that stays small leaves the window where it stands.
TEST_F(WindowCommands, ArrangeKeepsTheMainWindowOnTheScreen)
{
    TForm1* f = Started();
    const QSize scr = ScreenSize();
    DisplaysUpTo(f, 2);
    FrameOf(Displays(f)[1])->resize(scr);   // cascaded, it reaches beyond both edges
    // From the middle of the screen a window of nearly full size would run off the right and
    // bottom edges unless the command also moved it.
    f->move(scr.width() / 2, scr.height() / 2);
    f->Item("miArrange")->trigger();
    Flush();
    // On a 1280 by 1024 screen, for example, this is 1270 by 1014.
    EXPECT_EQ(f->size(), scr - QSize(10, 10));
    // frameGeometry includes the title bar and borders, so these have to fit on the screen as
    // well.
    EXPECT_TRUE(QRect(QPoint(0, 0), scr).contains(f->frameGeometry()))
        << f->frameGeometry().x() << "," << f->frameGeometry().y();

    f->CloseDisplays(0);
    Flush();
    f->move(30, 40);
    f->Item("miArrange")->trigger();
    Flush();
    EXPECT_EQ(f->pos(), QPoint(30, 40));
    CloseWith(NoSave);
}

// A plain test without the fixture, because it starts no main window itself but runs the case
// above in a child process for each screen size. A child skips it, so that no child starts runs of
// its own.
TEST(WindowCommandsAtScreenSizes, BothScreens)
{
    if (!testenv::ChildScreenSize().isEmpty()) GTEST_SKIP() << "a child run";
    for (QSize s : testenv::ScreenSizes)
        EXPECT_TRUE(testenv::RunCasesAtScreenSize(QStringLiteral("WindowCommands.ArrangeKeeps*"), s));
}

TEST_F(WindowCommands, CloseDisplaysKeepsTheFirstOnes)
{
    TForm1* f = Started();
    struct Case {
        int Keep;
        int Left;
    };
    // Keep is an upper bound: 7 with five displays open closes none, and 0 closes them all.
    for (const Case& c : {Case{2, 2}, Case{5, 5}, Case{7, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.Keep);
        DisplaysUpTo(f, 5);
        const QList<TGDisplForm*> before = Displays(f);
        ASSERT_EQ(before.size(), 5);
        // A QPointer turns null when its object is destroyed, which tells a freed window from one
        // that is merely closed.
        QList<QPointer<TGDisplForm>> watched;
        for (TGDisplForm* w : before) watched << w;
        f->CloseDisplays(c.Keep);
        EXPECT_EQ(f->DisplWindowCount(), c.Left) << "counted at once, before the windows are freed";
        Flush();
        // With Keep 2, the first two forms remain in their order and the pointers 2 to 4 are null.
        EXPECT_EQ(Displays(f), before.mid(0, c.Left)) << "the last in the child list go";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(watched[i].isNull(), i >= c.Left) << "freed: " << i;
        // Empties the area, so that the next row starts with five new displays.
        f->CloseDisplays(0);
        Flush();
    }
    CloseWith(NoSave);
}

TEST_F(WindowCommands, CloseNonDisplFormsLeavesTheDisplays)
{
    TForm1* f = Started();
    DisplaysUpTo(f, 2);
    const QList<TGDisplForm*> displays = Displays(f);
    for (TToolForm t : {tfSysInfo, tfZeRes}) ASSERT_TRUE(FormMngr.ToggleForm(t));
    Flush();
    // Two displays and two tool windows.
    ASSERT_EQ(f->MdiArea->subWindowList().size(), 4);
    f->CloseNonDisplForms();
    Flush();
    EXPECT_EQ(Displays(f), displays);
    EXPECT_EQ(f->MdiArea->subWindowList().size(), 2);
    // The manager's flags must drop together with the windows; one left true would claim a form
    // that is gone.
    EXPECT_FALSE(FormMngr.SysInfoFormAssigned);
    EXPECT_FALSE(FormMngr.ZeResFormAssigned);
    CloseWith(NoSave);
}

TEST_F(WindowCommands, NewDisplayTakesTheActiveDisplaysType)
{
    TForm1* f = Started();
    TGDisplForm* first = Displays(f)[0];
    first->RecreateDisplay(TDispl::TypXOf(3), 3);
    // The type is taken from the active display, so this one is activated explicitly after its
    // type was changed.
    f->MdiArea->setActiveSubWindow(FrameOf(first));
    f->Item("sbNewDisp")->trigger();
    Flush();
    ASSERT_EQ(f->DisplWindowCount(), 2);
    EXPECT_EQ(NewDisplayType, 3);
    EXPECT_EQ(Displays(f)[1]->Dspl->GetTypY(), 3);
    EXPECT_EQ(Displays(f)[1]->SrcData, ZmWin->LastSwp.get()) << "connected to the main window";

    // A tool window active: the last stored type, whatever the displays show.
    Displays(f)[1]->RecreateDisplay(TDispl::TypXOf(5), 5);
    // Different values tell the sources apart: the displays show 3 and 5, so a 2 in the new
    // display can only come from the stored type.
    NewDisplayType = 2;
    ASSERT_TRUE(FormMngr.ToggleForm(tfSysInfo));
    Flush();
    f->MdiArea->setActiveSubWindow(FrameOf(FormMngr.Form(tfSysInfo)));
    // If a display were still active, the command would take that display's type and the case
    // would miss its point.
    ASSERT_EQ(f->MdiArea->activeSubWindow(), FrameOf(FormMngr.Form(tfSysInfo)));
    f->Item("miNewDisp")->trigger();
    Flush();
    ASSERT_EQ(f->DisplWindowCount(), 3);
    EXPECT_EQ(Displays(f)[2]->Dspl->GetTypY(), 2);
    CloseWith(NoSave);
}

TEST_F(WindowCommands, NewDisplayShowsTheLastSweepAtOnce)
{
    TForm1* f = Started();
    // The sweep is filled before the new display exists, so the display has to draw it on its own
    // when it opens, with no later sweep or impress command to help.
    FillSweep();
    f->Item("miNewDisp")->trigger();
    Flush();
    EXPECT_EQ(TraceLength(Displays(f).last()), 2);
    CloseWith(NoSave);
}

TEST_F(WindowCommands, ImpressClearAndRedrawActOnEveryDisplay)
{
    TForm1* f = Started();
    DisplaysUpTo(f, 2);
    const QList<TGDisplForm*> d = Displays(f);
    FillSweep();
    for (const char* impress : {"Impress1", "sbImpressAll"}) {
        // The traces are emptied before each command, so a length of 2 afterwards can only be the
        // command's work.
        for (TGDisplForm* w : d) w->Dspl->TracesToDraw.VyprazdniVsetky();
        f->Item(impress)->trigger();
        for (TGDisplForm* w : d) EXPECT_EQ(TraceLength(w), 2) << impress;
    }
    for (const char* redraw : {"Redraw1", "sbRefresh"}) {
        for (TGDisplForm* w : d) w->Dspl->TracesToDraw.VyprazdniVsetky();
        f->Item(redraw)->trigger();
        for (TGDisplForm* w : d) EXPECT_EQ(TraceLength(w), 2) << redraw;
        EXPECT_EQ(ZmWin->LastSwp->Count(), 2) << "a redraw keeps the sweep";
    }
    for (const char* clear : {"miClrAll", "sbBlankAll"}) {
        // Filled anew in each round, because the clear command of the round before emptied the
        // sweep as well as the traces.
        FillSweep();
        f->Item("Impress1")->trigger();
        f->Item(clear)->trigger();
        for (TGDisplForm* w : d) EXPECT_EQ(TraceLength(w), 0) << clear;
        EXPECT_EQ(ZmWin->LastSwp->Count(), 0) << clear;
        // Impress draws from the sweep, so a length still at 0 shows that the data went and not
        // just the picture.
        f->Item("Impress1")->trigger();
        for (TGDisplForm* w : d) EXPECT_EQ(TraceLength(w), 0) << "nothing left to impress";
    }
    CloseWith(NoSave);
}

TEST_F(WindowCommands, PointsPerSweepPromptAndTheXAxes)
{
    TForm1* f = Started();
    TGDisplForm* d = Displays(f)[0];
    // Differs from every wanted value, so no row can pass on the starting value.
    ZmWin->PtsPerSwp = 100;
    struct Case {
        const char* item;
        const char* answer;  // null: Cancel
        int32_t want;
    };
    // 0 is raised to 1 and 30000 lowered to 20001. Cancel keeps the 250 of the row before, and the
    // last row enters the current value again, which must change nothing.
    const Case cases[] = {{"miPtsPerSweep", "0", 1},      {"sbPoints", "30000", 20001},
                          {"miPtsPerSweep", "250", 250},  {"sbPoints", nullptr, 250},
                          {"miPtsPerSweep", "250", 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + (c.answer ? c.answer : "Cancel"));
        if (c.answer) prompts.QueueInput(c.answer);
        else prompts.QueueInputCancel();
        f->Item(c.item)->trigger();
        EXPECT_EQ(ZmWin->PtsPerSwp, c.want);
        // The setting, the length the sweep expects and the X axis have to agree after every
        // answer, a cancelled one included.
        EXPECT_EQ(ZmWin->LastSwp->Nwanted(), c.want);
        EXPECT_DOUBLE_EQ(d->Plot()->Ox.Stp.MaxAsk, AutoXmax(c.want)) << "the X axis spans the sweep";
    }
    const auto asked = prompts.Of(K::Input);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].Text, "Number of points per sweep (1 to 20001):");
    // Index 3 is the cancelled prompt, which opened with the 250 entered in the third row.
    EXPECT_EQ(asked[3].Value, "250") << "the current value is offered";
    CloseWith(NoSave);
}

TEST_F(WindowCommands, PreTriggerPrompt)
{
    TForm1* f = Started();
    f->Settings().n_pretrg = 1;
    // With no records there is no range to offer, so the command stops at a message and n_pretrg
    // keeps its 1.
    ZmWin->LastSwp->Clear();
    // The signal tool bar offers the button only while samples are shown.
    f->Item("sbPreTrg")->setEnabled(true);
    prompts.QueueButton(0);
    f->Item("sbPreTrg")->trigger();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"No data available: make measurement first"});
    EXPECT_EQ(f->Settings().n_pretrg, 1);
    EXPECT_TRUE(prompts.Of(K::Input).empty()) << "only the message";

    FillSweep();  // two records
    struct Case {
        const char* answer;  // null: Cancel
        int32_t want;
    };
    // Two records allow 0 to 1 points, so 5 becomes 1 and -3 becomes 0. Each row starts from the
    // result of the one before: Cancel keeps that 0, and the last answer puts 1 in its place.
    for (const Case& c : {Case{"5", 1}, Case{"-3", 0}, Case{nullptr, 0}, Case{"1", 1}}) {
        if (c.answer) prompts.QueueInput(c.answer);
        else prompts.QueueInputCancel();
        f->Item("sbPreTrg")->trigger();
        EXPECT_EQ(f->Settings().n_pretrg, c.want) << (c.answer ? c.answer : "Cancel");
    }
    EXPECT_EQ(prompts.Of(K::Input)[0].Text, "Points to show before triggering event (0 to 1):");
    // Closes with Yes, where the other cases use NoSave, so the value reaches the ini file. The
    // default -1 would show that the key is missing.
    CloseWith(Yes);
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("ZeltoForm", "PreTrig", -1), 1) << "kept in the setup";
}

TEST_F(WindowCommands, ServiceToolPutsItsToolWindowsInTheirPlaces)
{
    prompts.QueueButton("&OK");  // the first-start notice
    TForm1* f = Started(Service);
    // A window closed meanwhile comes back.
    if (FormMngr.Form(tfSysInfo)) FormMngr.ToggleForm(tfSysInfo);
    Flush();
    // The window has to be gone here, or finding it after the command would not show that
    // arranging made it again.
    ASSERT_EQ(FormMngr.Form(tfSysInfo), nullptr);
    f->Item("sbArrange")->trigger();
    Flush();
    struct Case {
        TToolForm t;
        QPoint at;
    };
    // Collect the rightmost and lowest edges of the tool windows, from which the expected size of
    // the main window is worked out below.
    int r = 0, b = 0;
    for (const Case& c : {Case{tfZeRes, {5, 5}}, Case{tfKaPic, {450, 250}}, Case{tfSysInfo, {450, 5}}}) {
        SCOPED_TRACE(TFormMngr::Caption(c.t).toStdString());
        QWidget* w = FormMngr.Form(c.t);
        ASSERT_NE(w, nullptr);
        // A tool window may sit in an MDI frame or stand alone; the outer widget is the one that
        // gets placed.
        QWidget* frame = FrameOf(w) ? static_cast<QWidget*>(FrameOf(w)) : w;
        EXPECT_EQ(frame->pos(), c.at);
        r = std::max(r, frame->x() + frame->width());
        b = std::max(b, frame->y() + frame->height());
    }
    EXPECT_FALSE(FormMngr.OpenSysInfoForm) << "made now, not wished for";
    // Fitted around them, within the screen less 10.
    EXPECT_EQ(f->width(), std::min(r < ArrangeNarrowLimit ? ArrangeMinWidth : r + ArrangeMargin, ScreenSize().width() - 10));
    // The lower edge counts only once it passes ArrangeMinHeight; the bars and the margin are
    // added next, and the screen bound is applied last.
    EXPECT_EQ(f->height(), std::min(std::max(b, ArrangeMinHeight) + Bars(f) + ArrangeMargin, ScreenSize().height() - 10));
    CloseWith(NoSave);
}

TEST_F(WindowCommands, AChildOutsideTheAreaIsReachedByScrolling)
{
    TForm1* f = Started();
    QMdiArea* area = f->MdiArea;
    // A large main window with the child at the origin leaves both scroll bars hidden, so that
    // their appearance later can be put down to the move.
    f->resize(1200, 900);
    QMdiSubWindow* sub = FrameOf(Displays(f)[0]);
    ASSERT_NE(sub, nullptr);
    sub->move(0, 0);
    Flush();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "nothing outside yet";
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // Beyond the right and the bottom edge, as a stored place on a smaller screen leaves it.
    const QRect view = area->viewport()->rect();
    // The child's top left corner lies 100 past the right edge and 50 past the bottom, so it is
    // wholly out of view and both bars are needed.
    sub->move(view.width() + 100, view.height() + 50);
    Flush();
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    // Scrolling moves the child within the viewport, so at both maxima its geometry must lie
    // inside the viewport's rectangle.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Flush();
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << "the whole window is in view: " << sub->geometry().x() << "," << sub->geometry().y();
    CloseWith(NoSave);
}

TEST_F(WindowCommands, WindowMenuListsTheChildrenAndActivatesOne)
{
    TForm1* f = Started();
    DisplaysUpTo(f, 3);
    // Creation order does not depend on which window is active, so the titles below meet the
    // numbers 1 to 3 in a known order.
    const QList<QMdiSubWindow*> subs = f->MdiArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 3);
    subs[0]->setWindowTitle("First");
    subs[1]->setWindowTitle("Second");
    subs[2]->setWindowTitle("Third");
    f->MdiArea->setActiveSubWindow(subs[2]);
    // A child buried far outside the area.
    subs[0]->move(-2000, -2000);
    // Picks the window entries by their property, leaving out the menu's own commands. It reads
    // the menu afresh on each call, because the entries change between openings.
    auto listed = [f] {
        QList<QAction*> out;
        for (QAction* a : f->Menu(QStringLiteral("mWindow"))->actions())
            if (!a->isSeparator() && a->property("zelWindowList").toBool()) out << a;
        return out;
    };
    for (int opening = 0; opening < 2; ++opening) {
        // Emitting the signal brings the list up to date without showing the menu. The second
        // round would find six entries if the old ones were not replaced.
        emit f->Menu(QStringLiteral("mWindow"))->aboutToShow();
        const QList<QAction*> l = listed();
        ASSERT_EQ(l.size(), 3) << "listed once, however often the menu opens";
        EXPECT_EQ(l[0]->text(), "&1 First");
        EXPECT_EQ(l[1]->text(), "&2 Second");
        EXPECT_EQ(l[2]->text(), "&3 Third");
        EXPECT_TRUE(l[2]->isChecked()) << "the active one";
        EXPECT_FALSE(l[0]->isChecked());
    }
    // The three windows are the last actions, so the separator before them is the fourth from the
    // end.
    EXPECT_EQ(f->Menu(QStringLiteral("mWindow"))->actions()[f->Menu(QStringLiteral("mWindow"))->actions().size() - 4]->isSeparator(), true)
        << "after the commands, behind a separator";
    listed()[0]->trigger();
    Flush();
    EXPECT_EQ(f->MdiArea->activeSubWindow(), subs[0]);
    EXPECT_TRUE(f->MdiArea->viewport()->rect().contains(subs[0]->geometry().topLeft())) << "and brought into view";
    // A closed window leaves the list.
    subs[1]->close();
    Flush();
    emit f->Menu(QStringLiteral("mWindow"))->aboutToShow();
    ASSERT_EQ(listed().size(), 2);
    // The numbers follow the position in the list: with Second closed, Third moves from 3 to 2.
    EXPECT_EQ(listed()[1]->text(), "&2 Third");
    EXPECT_TRUE(listed()[0]->isChecked());
    CloseWith(NoSave);
}

} // namespace
