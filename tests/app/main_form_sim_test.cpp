// The main window's own run path (Run-Pause, its display windows and the DDE
// server) and the simulator's shell: its notices, sample files and model window.
#include "app/main_run_host.h"
#include "app/form_mngr.h"
#include "app/tools/results_window/results_window.h"
#include "device/file_transfer.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include "plots/displ.h"
#include "plots/gdispl_form.h"
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The tests that run a sweep share one pattern. The trigger that starts the run returns only when
// the run is over, because the run pumps events inside that call. What has to happen or be checked
// in mid-run is therefore put on a zero timer before the trigger, and its findings are kept in
// local flags that are checked afterwards. The simulator tests use only Make, which builds the
// form without starting it.
class MainFormRun : public MainFormFixture {
protected:
    static const inline TBuildProfile Sim{TBuildProfile::Sim, false};
    // The path ends with a slash, so file and folder names are appended to it directly.
    QString SimFolder() const { return home.path() + QStringLiteral("/Quarix/ZeSim/"); }
};

// Drives one whole run through the menu item, from the default display and the DDE switch to the
// filled trace, and then a stop while idle.
TEST_F(MainFormRun, RunPauseItemRunsTheWindowsOwnLoopIntoItsDisplays)
{
    TForm1* f = Started();
    // Started comes first, since the link is given the address of a member of ZmWin. A test that
    // starts a new program has to hand it over again.
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(4);
    QueueCw(4);
    ASSERT_EQ(f->DisplWindowCount(), 1) << "the default display";
    auto* d = qobject_cast<TGDisplForm*>(f->DisplayWindows().first());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pnlClient->size(), QSize(350, 270)) << "a new display's client area";
    // FirstSize is the size without the frame, so the frame's contents margins are added to it to
    // get the expected outer size.
    EXPECT_EQ(d->parentWidget()->size(), d->FirstSize().grownBy(d->parentWidget()->contentsMargins()))
        << "its frame fitted around it";
    f->Item("miDdeOn")->setChecked(true);
    EXPECT_TRUE(f->Dde.DdeOn());
    // Opening the server may fail on the machine that runs the test. That is accepted as long as
    // the second status panel tells of it.
    EXPECT_TRUE(f->Dde.IsOpen() || f->StatusPanel(1)->text().startsWith("DDE Server: "));

    bool seen = false;
    // The timer can fire only once events are pumped, which first happens inside the run triggered
    // below. The lambda refers to locals of this test, so it has to run before the test returns.
    QTimer::singleShot(0, f, [&] {
        seen = true;
        EXPECT_TRUE(f->IsSweeping());
        EXPECT_FALSE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
        // The tool button again: through the pump it only asks for the end.
        f->Item("sbRun1")->trigger();
        // Still sweeping right after the click: the button leaves a request, and the loop ends
        // later, when it comes to test for it.
        EXPECT_TRUE(f->IsSweeping());
    });
    f->Item("miSweep")->trigger();
    // Without this check the expectations inside the lambda could be skipped unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f->IsSweeping());
    EXPECT_TRUE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled()) << "menus back after the run";
    EXPECT_FALSE(f->Item("sbRun1")->isChecked());
    // Four records are queued, but the end is asked for at the first pumped event, so only one
    // record is certain.
    EXPECT_GE(f->RunLoop().Loop.Stats().Records, 1);
    // The display was connected: the end of the run filled it from the sweep.
    ASSERT_GT(d->Dspl->TracesToDraw.Count(), 0);
    EXPECT_EQ(d->Dspl->TracesToDraw[0].TraceLength(), ZmWin->LastSwp->Count());
    // Rules out that the two lengths above agree only because both are zero.
    EXPECT_GT(ZmWin->LastSwp->Count(), 0);
    // Every record went out (no period in the way after the switch came on).
    EXPECT_FALSE(f->Dde.DdeStr().isEmpty());

    // St&op Zelto while idle still leaves the menus usable.
    f->Item("ZmStop1")->trigger();
    EXPECT_FALSE(f->IsSweeping());
    EXPECT_TRUE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
    CloseWith(NoSave);
}

// The DDE service is there from the window's creation: a monitor that links
// while "DDE Server" is unchecked has its link and no text; texts flow once the
// item is checked, and unchecked again the monitor keeps the last one it got.
TEST_F(MainFormRun, DdeServiceLinksBeforeTheSwitchAndTheSwitchOnlyPublishes)
{
    TForm1* f = Started();
    ASSERT_FALSE(f->Dde.DdeOn());
    // Here the service has to open, as the rest of the test depends on it; the status panel's text
    // goes into the failure message.
    ASSERT_TRUE(f->Dde.IsOpen()) << f->StatusPanel(1)->text().toStdString();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(4);

    TDdeClientConv monitor;
    TDdeClientItem item;
    item.SetDdeConv(&monitor);
    item.SetDdeItem(DdeItemName);
    int texts = 0;
    // Counts the changes that reach the monitor, so it shows what was delivered and not merely
    // what the server holds.
    QObject::connect(&item, &TDdeClientItem::onChange, [&](const QString&) { ++texts; });
    ASSERT_TRUE(monitor.SetLink(f->Dde.ZeltoDdeTopic.Service(), DdeTopicName));
    ASSERT_TRUE(monitor.OpenLink()) << monitor.ErrorString().toStdString();
    // The server learns of the link only through pumped events. Waiting for the subscriber here
    // means that a text absent later cannot be put down to a link still being made.
    ASSERT_TRUE(testenv::PumpUntil([&] { return f->Dde.ZeltoDdeTopic.SubscriberCount() == 1; }, 20000));

    // One run of records whose incident power starts at FirstW; its end is asked at once.
    const auto run = [&](int FirstW) {
        for (int i = 0; i < 4; ++i) {
            ScriptedRecord r;
            r.Bytes[3] = Byte(FirstW + i);
            r.Bytes[4] = 10;
            r.Flags = {true, false};
            link.QueueRecord(r);
        }
        // Has to be posted before the trigger below, which does not return until the run has
        // ended.
        QTimer::singleShot(0, f, [f] { f->Item("sbRun1")->trigger(); });
        f->Item("miSweep")->trigger();
        // A run without records would publish nothing in any case, and the checks on the switch
        // would then prove nothing.
        EXPECT_GT(f->RunLoop().Loop.Stats().Records, 0);
    };
    run(1);
    EXPECT_TRUE(f->Dde.DdeStr().isEmpty()) << "nothing is published while the item is unchecked";
    EXPECT_TRUE(monitor.IsOpen());
    EXPECT_EQ(texts, 0);

    f->Item("miDdeOn")->setChecked(true);
    run(10);
    const QString published = f->Dde.DdeStr();
    ASSERT_FALSE(published.isEmpty());
    // The text reaches the client through the event loop, so events are pumped until both sides
    // agree.
    EXPECT_TRUE(testenv::PumpUntil([&] { return item.Text() == published; }, 20000)) << item.Text().toStdString();
    // A run may publish more than one of its records, so the exact number is left open.
    EXPECT_GE(texts, 1);

    f->Item("miDdeOn")->setChecked(false);
    const int got = texts;
    // Were this run published, its values from 20 upwards would change both the server's text and
    // the monitor's.
    run(20);
    EXPECT_EQ(f->Dde.DdeStr(), published) << "the item keeps its last text";
    EXPECT_EQ(item.Text(), published);
    EXPECT_EQ(texts, got);
    EXPECT_TRUE(monitor.IsOpen());
    CloseWith(NoSave);
}

// Closing the main window during a run asks first: "&No" lets the run go on; an
// answer that closes ends the run, and the window closes once the loop has
// unwound, saving or restoring the setup as answered.
TEST_F(MainFormRun, ACloseDuringARunAsksAndClosesAsAnsweredOnceTheLoopHasUnwound)
{
    // Button is the answer to the second close and Saves tells whether that answer stores the
    // setup. PreTrig is set in mid-run and differs between the cases: the first stores 7, so the
    // second starts from 7 in the file and has to leave it there, not 9.
    struct Case { QString Button; bool Saves; int PreTrig; };
    for (const Case& c : {Case{Yes, true, 7}, Case{NoSave, false, 9}}) {
        SCOPED_TRACE(c.Button.toStdString());
        // Each case starts a program of its own on a fresh device.
        device.Renew(Serial, nullptr);
        ScriptHealthyDevice(60);
        // Read before the program starts, as this is the value that an exit without saving has to
        // leave in the file.
        const int before = TIniFile(IniPath()).ReadInteger("ZeltoForm", "PreTrig", -1);
        TForm1* f = Started();
        link.PriradZmBuf(&ZmWin->Mdo);
        ZmWin->VarPar.Waveform = wfCw;
        // The list of prompts grows over both cases, so only the increase since this point counts.
        const auto asked0 = prompts.MessageTexts().count("Terminate ZelSoft?");
        int ticks = 0;
        bool runningAfterNo = false, runningAfterYes = false, aliveInLoop = false;
        QTimer t;
        t.setInterval(0);
        // Acts on chosen turns of the run's event pump. Turn 1 closes and is refused, turn 2
        // passes with nothing done so that the run is seen to go on, and turn 3 closes for good.
        QObject::connect(&t, &QTimer::timeout, f, [&] {
            ++ticks;
            if (ticks == 1) {
                f->Settings().n_pretrg = c.PreTrig;
                // The answer is queued before close(), because the question is put and answered
                // inside that call.
                prompts.QueueButton(QStringLiteral("&No"));
                f->close();
                // After a refusal the run has to be going on and no request to end may be left
                // behind in MaKoncit.
                runningAfterNo = f->IsSweeping() && ZmWin && !ZmWin->MaKoncit;
            } else if (ticks == 3) {
                prompts.QueueButton(c.Button);
                f->close();
                // The form has to outlive close() here, since the run loop that called this
                // handler belongs to it and is still on the stack.
                aliveInLoop = !form.isNull();
                runningAfterYes = f->IsSweeping();
                t.stop();
            }
        });
        t.start();
        f->Item("miSweep")->trigger();
        EXPECT_TRUE(runningAfterNo) << "\"&No\" keeps the run going";
        EXPECT_TRUE(aliveInLoop);
        EXPECT_TRUE(runningAfterYes) << "the loop ends at its own test, after the handler";
        Flush();
        Flush();
        EXPECT_TRUE(form.isNull()) << "closed once the loop had returned";
        // One question for the refused close and one for the accepted close make 2; a third would
        // mean the delayed close had asked again.
        EXPECT_EQ(prompts.MessageTexts().count("Terminate ZelSoft?") - asked0, 2) << "asked once per close, not again after the run";
        TIniFile back(IniPath());
        EXPECT_EQ(back.ReadInteger("ZeltoForm", "PreTrig", -1), c.Saves ? c.PreTrig : before);
    }
}

// A tool window closed during the run it started itself (the results window's
// "Start/Stop") goes from the screen at once and is freed once the loop is done.
TEST_F(MainFormRun, AWindowClosedDuringTheRunItStartedIsFreedAfterTheRun)
{
    TForm1* f = Started();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    Choose("miViewResMaxi");
    // A QPointer turns null when its object is destroyed, so the test can ask whether the window
    // was freed without touching freed memory.
    QPointer<TZeResForm> res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    ASSERT_FALSE(res.isNull());
    int ticks = 0;
    bool hiddenInRun = false, aliveInRun = false;
    QTimer t;
    t.setInterval(0);
    // Closes the window on turn 2 and looks again on turn 4. The turns between give a deletion
    // that came too early the chance to show.
    QObject::connect(&t, &QTimer::timeout, f, [&] {
        if (++ticks == 2) {
            res->bClose->click();
        } else if (ticks == 4) {
            aliveInRun = !res.isNull();
            // Testing aliveInRun first keeps the window from being used if it has gone already.
            hiddenInRun = aliveInRun && !res->isVisible() && res->Closed();
            t.stop();
            f->KonciSweep();
        }
    });
    t.start();
    // The whole run takes place inside this click, so the button's handler is on the stack
    // throughout. Freeing the window before it returns would leave the handler working on a dead
    // object.
    res->bStartStop->click();
    EXPECT_TRUE(aliveInRun);
    EXPECT_TRUE(hiddenInRun);
    EXPECT_FALSE(f->IsSweeping());
    Flush();
    Flush();
    EXPECT_TRUE(res.isNull()) << "freed once the run had ended";
    EXPECT_FALSE(FormMngr.ZeResFormAssigned);
    CloseWith(NoSave);
}

// A display window closed during the run its own Space key started: the close
// asks the run to stop, the window stays until its key handler has returned,
// then closes with its frame and is freed.
TEST_F(MainFormRun, ADisplayClosedDuringTheRunItsSpaceKeyStartedClosesAfterTheRun)
{
    TForm1* f = Started();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ASSERT_EQ(f->DisplWindowCount(), 1);
    QPointer<TGDisplForm> d = qobject_cast<TGDisplForm*>(f->DisplayWindows().first());
    ASSERT_FALSE(d.isNull());
    QPointer<QWidget> frame = d->parentWidget();
    // The close below is sent to the frame, so the display's parent has to be the MDI subwindow
    // itself.
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(frame.data()), nullptr);
    int ticks = 0;
    bool runningBefore = false, aliveAfterClose = false, stopAsked = false;
    QTimer t;
    t.setInterval(0);
    // Turn 2 closes the display and notes at once whether it is still alive and the stop has been
    // asked for. Turn 4 is a fallback that keeps a failed close from hanging the test; the later
    // check that ticks is below 4 tells the two endings apart.
    QObject::connect(&t, &QTimer::timeout, f, [&] {
        if (++ticks == 2) {
            runningBefore = f->IsSweeping();
            frame->close();   // the frame's close box
            aliveAfterClose = !d.isNull() && !frame.isNull();
            stopAsked = ZmWin && ZmWin->MaKoncit;
        } else if (ticks == 4) {
            t.stop();
            f->KonciSweep();   // the run ends here, whatever the close did
        }
    });
    t.start();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers the key directly and returns when the handler does, so the complete run
    // lies within this line.
    QApplication::sendEvent(d, &space);
    EXPECT_TRUE(runningBefore) << "Space started the run";
    EXPECT_TRUE(aliveAfterClose) << "not freed under its key handler";
    EXPECT_TRUE(stopAsked) << "the close asked the run to stop";
    EXPECT_FALSE(f->IsSweeping());
    EXPECT_LT(ticks, 4) << "the run ended at the close, not at the fallback";
    // Has to be checked before the first Flush, which carries out the pending close.
    ASSERT_FALSE(d.isNull()) << "still there when the handler returns";
    Flush();
    Flush();
    EXPECT_TRUE(d.isNull()) << "closed and freed once the handler had returned";
    EXPECT_TRUE(frame.isNull()) << "with its frame";
    EXPECT_EQ(f->DisplWindowCount(), 0);
    CloseWith(NoSave);
}

// A link whose file send goes block by block, letting the windows paint between
// the blocks as every transfer does.
class BlockSendingLink : public ScriptedLink {
public:
    // Besides counting, it tells the test that the transfer has begun: while it is 0, no block has
    // gone out.
    int Blocks = 0;
    int32_t SendFileCmd(Byte, const QString&) override { return 0; }
    // Leaves the splitting into blocks to SendFileWith and supplies only the two exchanges, which
    // accept everything and send nothing on.
    int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath) override
    {
        TFileSendOps ops;
        ops.SendBlock = [this](const Byte*, int32_t, Byte, Byte& Status) {
            ++Blocks;
            Status = xsAccepted;
            return true;
        };
        ops.SendClosing = [](const TFileInfo&, Byte& Status) {
            Status = 0;
            return true;
        };
        return SendFileWith(*this, LocalPath, DevicePath, ops);
    }
};

// "&Run-Pause" (F9) that comes between the blocks of a transfer starts no run.
TEST_F(MainFormRun, RunPauseDuringAFileTransferStartsNoRun)
{
    TForm1* f = Started();
    BlockSendingLink xfer;
    // xfer is a local object, so the fixture's own link has to be made current again before the
    // test ends.
    SetCurrentLink(&xfer);
    const QString src = home.file("send.bin");
    // 6 * 1018 = 6108 bytes. The check on tries below confirms that the timer got a turn during
    // the transfer of this file.
    ASSERT_TRUE(testenv::writeFile(src, QByteArray(6 * 1018, 'x')));
    int tries = 0;
    bool ran = false;
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, f, [&] {
        // Turns before the first block do not count, as they would not show a Run-Pause that falls
        // within the transfer.
        if (xfer.Blocks == 0) return;
        ++tries;
        f->Item("miSweep")->trigger();
        if (f->IsSweeping()) {
            ran = true;
            f->KonciSweep();
        }
    });
    t.start();
    // The result 0 also shows that the attempts to run did not disturb the transfer.
    EXPECT_EQ(SendFileToZelto(src, QStringLiteral("C:\\A.BIN")), 0);
    t.stop();
    EXPECT_GT(tries, 0) << "Run-Pause came during the transfer";
    EXPECT_FALSE(ran);
    EXPECT_FALSE(f->IsSweeping());
    EXPECT_EQ(xfer.Count("zel_start") + xfer.Count("zel_stop"), 0) << "nothing of a run went out";
    EXPECT_TRUE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
    SetCurrentLink(&link);
    CloseWith(NoSave);
}

// Checks the simulator's names, colour and setup path, then that each listed item answers with a
// notice instead of acting, and last that the full program treats some of the same items
// differently.
TEST_F(MainFormRun, SimulatorShellNamesNoticesAndItems)
{
    TForm1* f = Make(Sim);
    EXPECT_EQ(QCoreApplication::applicationName(), "ZeSim");
    EXPECT_TRUE(f->windowTitle().startsWith("ZeSim - ZELTO Autotuner Simulation V ")) << f->windowTitle().toStdString();
    EXPECT_TRUE(f->windowTitle().endsWith('.'));
    EXPECT_EQ(f->WindowColor(), SimWindowColor);
    EXPECT_EQ(f->NewStyleIniFPath, SimFolder() + "ZeSim.ini");
    EXPECT_EQ(f->Dde.DdeWait_ms(), 0);
    const char* notices[] = {"miSendToZelto", "miLoadFromZelto", "miUpdSrv", "miRstSrv", "miRestart",
                             "miStartRs232", "miStartCan", "miStartEIP", "miStartDld", "miReinstall",
                             "sbReinst", "miFactoryRst", "miUsrReset", "miMakeUsrStp", "miMakeCfg",
                             "miCreateFact"};
    for (const char* n : notices) {
        SCOPED_TRACE(n);
        QAction* a = f->Item(n);
        ASSERT_NE(a, nullptr);
        // Hidden actions count as disabled; they still answer.
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled());
        }
        EXPECT_FALSE(f->PendingItems().contains(n));
        // Queued before the trigger, since the notice is shown and answered inside it.
        prompts.QueueButton(BtnOK);
        a->trigger();
        // Stops here if no message came, because last() must not be called on an empty list.
        ASSERT_FALSE(prompts.MessageTexts().isEmpty());
        EXPECT_EQ(prompts.MessageTexts().last(), "This function is not applicable in simulation.");
    }
    // The 16 items have to give exactly 16 messages, so no item shows two and building the form
    // shows none.
    EXPECT_EQ(prompts.MessageTexts().size(), int(std::size(notices)));
    EXPECT_TRUE(f->Item("miCreateFact")->isVisible());
    EXPECT_TRUE(f->Item("miMakeFileList")->isVisible());
    EXPECT_FALSE(f->Item("miReinstall")->isVisible()) << "hidden as in the full program";
    // The full program carries them out.
    TForm1* full = new TForm1(Serial, std::make_unique<ScriptedSerialStarter>(&link));
    EXPECT_TRUE(full->Item("miUpdSrv")->isEnabled());
    EXPECT_FALSE(full->Item("miCreateFact")->isVisible());
    delete full;
}

// The .ini samples go to the simulator's folder and the .mem samples to TunMem below it. Only
// names of the right form are taken, and a file that exists already is left alone.
TEST_F(MainFormRun, FirstStartCopiesSampleFilesWithoutOverwriting)
{
    TForm1* f = Make(Sim);
    const QString src = home.path() + "/program/";
    ASSERT_TRUE(QDir().mkpath(src));
    struct File { const char* Name; const char* Content; };
    const File sources[] = {{"ZeSim.ini", "new"}, {"ZeSim0.ini", "old"}, {"ZeSimDemo.ini", "demo"},
                            {"Ka1.mem", "m1"}, {"KaX.mem", "mx"}, {"Other.ini", "no"}, {"Tun.mem", "no"}};
    for (const File& s : sources) ASSERT_TRUE(testenv::writeFile(src + s.Name, s.Content));
    // What the user has already is kept.
    ASSERT_TRUE(QDir().mkpath(SimFolder() + "TunMem"));
    ASSERT_TRUE(testenv::writeFile(SimFolder() + "ZeSimDemo.ini", "mine"));
    ASSERT_TRUE(testenv::writeFile(SimFolder() + "TunMem/KaX.mem", "my mem"));
    // A ZeSim.ini already in place would count as the user's own and would not be replaced, which
    // would lower the count below.
    QFile::remove(SimFolder() + "ZeSim.ini");

    // Seven files are offered. Other.ini and Tun.mem do not qualify, and ZeSimDemo.ini and KaX.mem
    // exist already, which leaves ZeSim.ini, ZeSim0.ini and Ka1.mem: 7 - 2 - 2 = 3.
    EXPECT_EQ(f->CopySampleFiles(src), 3);
    struct Want { const char* Path; const char* Content; };   // empty: absent
    const Want wants[] = {{"ZeSim.ini", "new"},          {"ZeSim0.ini", "old"},      {"ZeSimDemo.ini", "mine"},
                          {"TunMem/Ka1.mem", "m1"},      {"TunMem/KaX.mem", "my mem"}, {"Other.ini", ""},
                          {"TunMem/Tun.mem", ""},        {"Ka1.mem", ""}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.Path);
        const QString p = SimFolder() + w.Path;
        if (*w.Content) EXPECT_EQ(testenv::readFile(p), QByteArray(w.Content));
        else EXPECT_FALSE(QFileInfo::exists(p));
    }
    EXPECT_EQ(f->CopySampleFiles(src), 0) << "a second time nothing is copied";
    // A source folder that does not exist gives 0, the same as having nothing to copy.
    EXPECT_EQ(f->CopySampleFiles(home.path() + "/missing"), 0);
}

// Replaces the makers and writers of three windows with stubs that note their calls, so that the
// order in which FormMngr works can be read from one list.
TEST_F(MainFormRun, ModelWindowIsMadeFirstSavedAfterTheSingleShotWindowAndClosedFirst)
{
    std::vector<QString> order;
    QPointer<QWidget> made;
    QString readFrom;
    // The stubs refer to locals of this test while FormMngr outlives it, so they have to be
    // unregistered before the test returns.
    FormMngr.RegisterZeMdlForm({[&](QWidget*) {
                                    order.push_back("make model");
                                    made = new QWidget;
                                    return made.data();
                                },
                                [&](QWidget*, TIniFile&) { order.push_back("write model"); },
                                [&](QWidget*, const QString& Cesta) { readFrom = Cesta; },
                                {},
                                {}});
    for (TToolForm k : {tfTrg, tfKaPic})
        FormMngr.RegisterKind(k, {[&, k](QWidget*) {
                                      order.push_back("make " + TFormMngr::Caption(k));
                                      return new QWidget;
                                  },
                                  [&, k](QWidget*, TIniFile&) { order.push_back("write " + TFormMngr::Caption(k)); },
                                  {}});
    // Only these two windows are asked for; the model window has to appear without the test asking
    // for it.
    FormMngr.OpenTrgForm = FormMngr.OpenTunPicForm = true;
    FormMngr.VytvorFormulare();
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(FormMngr.ZeMdlFormAssigned);
    EXPECT_FALSE(FormMngr.OpenZeMdlForm);
    EXPECT_EQ(order.front(), "make model");
    // A second call finds the windows there already and must not make the model again.
    FormMngr.VytvorFormulare();
    EXPECT_EQ(std::count(order.begin(), order.end(), QString("make model")), 1) << "made once";

    // Drops the entries for making, so the next comparison sees the writes alone.
    order.clear();
    TIniFile ini(home.path() + "/x.ini");
    FormMngr.WriteToolStps(ini);
    // The model's setup goes between those of the other two windows, although the model was made
    // first.
    EXPECT_EQ(order, (std::vector<QString>{"write Single-Shot Commands", "write model", "write Tuner View"}));
    // For reading, the model is given the path of the file, whereas for writing it gets the open
    // TIniFile.
    FormMngr.CitajSetupy(home.path() + "/x.ini");
    EXPECT_EQ(readFrom, home.path() + "/x.ini");

    FormMngr.CloseAll();
    Flush();
    EXPECT_TRUE(made.isNull());
    EXPECT_FALSE(FormMngr.ZeMdlFormAssigned);
    // Empty registrations remove the stubs, and with them the references to this test's locals.
    FormMngr.RegisterZeMdlForm({});
    for (TToolForm k : {tfTrg, tfKaPic}) FormMngr.RegisterKind(k, {});
    ini.DiscardChanges();
}

} // namespace
