// The four windows in the main window: their View items and tool button open and
// close them as MDI children, the tuner view toggle touches only a tuner view
// that is still open, a run feeds the open windows, and a dragged stub holds the
// run loop's reception only while the tuner view exists.
#include "app/form_mngr.h"
#include "app/main_run_host.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/single_shot/single_shot.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "main_form_fixture.h"
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the tool windows inside the started main window and looks at them through the global form
// manager. Triggering an item opens its window and triggering it again closes it, but a closed
// window is deleted later, so Flush has to run before the manager's entry is checked for null.
// What a window shows can come from the setup written before Started, from a run, or from another
// window's state.
class MainWindowTools : public MainFormFixture {
protected:
    void TearDown() override
    {
        // Windows are closed and flushed first, and the scenario kind then gets an empty entry.
        // The manager is global, so a creator function registered by one test would otherwise
        // reach the next.
        FormMngr.CloseAll();
        Flush();
        FormMngr.RegisterKind(tfKaSce, {});
        MainFormFixture::TearDown();
    }
};

TEST_F(MainWindowTools, ViewItemsOpenAndCloseTheWindows)
{
    TForm1* f = Started();
    // The last two rows reach the same window kind, once by the menu item and once by the tool
    // button. Each row closes its window again, so the second of them also starts with none open.
    const std::pair<const char*, TToolForm> items[] = {{"miViewResMaxi", tfZeRes}, {"miViewResMini", tfZeSmall},
                                                       {"miViewSingleShot", tfTrg}, {"miKaView", tfKaPic},
                                                       {"sbTun", tfKaPic}};
    for (const auto& [name, kind] : items) {
        SCOPED_TRACE(name);
        QAction* a = f->Item(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(f->PendingItems().contains(QString::fromLatin1(name)));
        // The same action opens and closes, so the checks between the two triggers see the open
        // state.
        a->trigger();
        QWidget* w = FormMngr.Form(kind);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(FormMngr.AssignedFlag(kind));
        // The manager hands out the inner widget; its parent is the MDI frame, which must carry
        // the same title.
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "an MDI child of the main window";
        EXPECT_EQ(w->parentWidget()->windowTitle(), w->windowTitle());
        a->trigger();
        // Closing leaves the widget alive until its deferred deletion is handled here.
        Flush();
        EXPECT_EQ(FormMngr.Form(kind), nullptr);
        EXPECT_FALSE(FormMngr.AssignedFlag(kind));
    }
    CloseWith(NoSave);
}

TEST_F(MainWindowTools, TunerViewToggleTouchesOnlyAnOpenView)
{
    TForm1* f = Started();
    // A plain widget is enough for the scenario window, as the test needs it to be open and
    // nothing more.
    FormMngr.RegisterKind(tfKaSce, {[](QWidget*) { return new QWidget; }, {}, {}});
    f->Item("miKaView")->trigger();
    // A QPointer turns null when the object is destroyed, which lets the test tell a closed view
    // from a deleted one.
    QPointer<TKaPic> v = qobject_cast<TKaPic*>(FormMngr.Form(tfKaPic));
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->sbScenar->isChecked());
    QTest::mouseClick(v->sbScenar, Qt::LeftButton);
    EXPECT_TRUE(FormMngr.KaSceFormAssigned);
    EXPECT_TRUE(v->sbScenar->isChecked());
    // Unpressed by hand while the scenario window is still open. If closing the view also updated
    // it, the button would be pressed again and the check after the close would fail.
    v->sbScenar->setChecked(false);
    // Closing the view leaves the scenario window open and the closed view alone.
    f->Item("miKaView")->trigger();
    ASSERT_TRUE(v) << "freed only later";
    EXPECT_FALSE(v->sbScenar->isChecked());
    // The deferred deletion happens here, and the scenario window has to survive it.
    Flush();
    EXPECT_FALSE(v);
    EXPECT_TRUE(FormMngr.KaSceFormAssigned);
    // A new view shows the open scenario window.
    f->Item("sbTun")->trigger();
    // The new view was never clicked, so its pressed button can only come from the state of the
    // open scenario window.
    auto* again = qobject_cast<TKaPic*>(FormMngr.Form(tfKaPic));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->sbScenar->isChecked());
    CloseWith(NoSave);
}

TEST_F(MainWindowTools, DraggedStubHoldsReceptionOnlyWhileTheViewExists)
{
    TForm1* f = Started();
    f->Item("miKaView")->trigger();
    auto* v = qobject_cast<TKaPic*>(FormMngr.Form(tfKaPic));
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(f->RunLoop().Host.ReceptionSuspended());
    // Sets the hold directly, in place of pressing the mouse on a stub.
    v->SetSuspendReceive(true);
    EXPECT_TRUE(f->RunLoop().Host.ReceptionSuspended());
    // The view goes away with its hold still set. The host must then report reception as free, or
    // a run would wait for a release that can no longer come.
    v->close();
    Flush();
    EXPECT_FALSE(f->RunLoop().Host.ReceptionSuspended());
    CloseWith(NoSave);
}

TEST_F(MainWindowTools, RunFeedsTheOpenWindows)
{
    TForm1* f = Started();
    for (const char* n : {"miViewResMaxi", "miViewResMini", "miViewSingleShot", "miKaView"}) f->Item(n)->trigger();
    auto* res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    auto* small = qobject_cast<TZeSmallForm*>(FormMngr.Form(tfZeSmall));
    ASSERT_TRUE(res && small);
    // The starting text is checked so that its absence after the run proves that a record reached
    // the window.
    EXPECT_EQ(res->lbFreStat->text(), QStringLiteral("No data"));
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    // The number of wanted points matches the three records queued on the next line.
    ZmWin->LastSwp->SetNwanted(3);
    QueueCw(3);
    // The run ends once the records are in: the run button again asks for the end.
    QTimer stop;
    // A zero interval fires whenever the event loop gets to it. Triggering the sweep does not
    // return until the run is over, so the stop has to come from inside the run.
    stop.setInterval(0);
    QObject::connect(&stop, &QTimer::timeout, f, [&] {
        // The limit on the fake clock ends the run even if the records never arrive. The timer
        // stops itself before pressing the button, because a second press could start another run.
        if (f->RunLoop().Loop.Stats().Records >= 3 || link.Clock->TickCount() > 200000) {
            stop.stop();
            f->Item("sbRun1")->trigger();
        }
    });
    stop.start();
    f->Item("miSweep")->trigger();
    EXPECT_GE(f->RunLoop().Loop.Stats().Records, 1);
    EXPECT_NE(res->lbPowStat->text(), QStringLiteral("No data"));
    EXPECT_NE(res->edErr->text(), QStringLiteral("No data"));
    // Computed from the device's final result, so the window must show the last record and not an
    // earlier one.
    EXPECT_EQ(res->pPinc->text(), PowerValueText(0, ZmWin->Res.Pinc, ZmWin->Res.Pinc).Value);
    EXPECT_EQ(small->pPinc->text(), res->pPinc->text());
    CloseWith(NoSave);
}

TEST_F(MainWindowTools, WindowsComeBackFromTheSetupAndWriteTheirSections)
{
    // Written before Started, which reads the setup and reopens the windows. The two Indic values
    // differ, so sections that were mixed up would show.
    WriteIni("[ZeltoForm]\r\nOpenZeResForm=1\r\nOpenZeSmallForm=1\r\nOpenTrgForm=1\r\nOpenTunPicForm=1\r\n"
             "[TrgForm]\r\nIndic=1\r\n[TunPic]\r\nIndic=2\r\n");
    Started();
    for (TToolForm t : {tfZeRes, tfZeSmall, tfTrg, tfKaPic}) {
        EXPECT_TRUE(FormMngr.AssignedFlag(t)) << t;
        EXPECT_TRUE(FormMngr.Form(t) && FormMngr.Form(t)->isVisible()) << "shown as it is made: " << t;
    }
    EXPECT_EQ(qobject_cast<TTrgForm*>(FormMngr.Form(tfTrg))->Indic, 1);
    EXPECT_EQ(qobject_cast<TKaPic*>(FormMngr.Form(tfKaPic))->fIndic, 2);
    // Answering Yes writes the setup, so the file is opened after this and not before.
    CloseWith(Yes);
    TIniFile ini(IniPath());
    // The setup written above had no Top key, so finding one shows that the window's section was
    // really saved.
    for (const char* s : {"ZeResForm", "ZeSmallForm", "TrgForm", "TunPic"})
        EXPECT_TRUE(ini.ValueExists(QString::fromLatin1(s), QStringLiteral("Top"))) << s;
    // The default of -1 is not a unit, so a missing key cannot pass as a saved one.
    EXPECT_EQ(ini.ReadInteger("TunPic", "Indic", -1), 2);
    for (const char* k : {"OpenZeResForm", "OpenZeSmallForm", "OpenTrgForm", "OpenTunPicForm"})
        EXPECT_TRUE(ini.ReadBool("ZeltoForm", QString::fromLatin1(k), false)) << k;
}

} // namespace
