// The run loop driven through the real main window: its "Fi&nish Sweep" item,
// its run button, menus and status bar.
#include "app/main_run_host.h"
#include "main_form_fixture.h"
#include "device/run_events.h"
#include <memory>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <functional>
#include <QTimer>
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include "plots/display_types.h"
#include "platform/ini_file.h"

namespace {

class MainRunLoop : public MainFormFixture {
protected:
    std::vector<int> SweepTags() const
    {
        std::vector<int> v;
        for (int32_t i = 0; i < ZmWin->LastSwp->Count(); ++i) v.push_back(ZmWin->LastSwp->Swp[size_t(i)][3]);
        return v;
    }
};

TEST_F(MainRunLoop, WindowDuringAndAfterARun)
{
    TForm1* f = Started();
    ASSERT_TRUE(f->StartUpDone());
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(10);
    QueueCw(2);
    TMainRunLoop rl(*f);
    bool seen = false;
    QTimer::singleShot(0, f, [&] {
        seen = true;
        EXPECT_TRUE(f->Sweeping);
        EXPECT_TRUE(f->Item("sbRun1")->isChecked());
        EXPECT_FALSE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
        EXPECT_TRUE(f->Menu(QStringLiteral("mZelto"))->menuAction()->isEnabled()) << "Run-Pause stays reachable";
        EXPECT_EQ(f->StatusPanel(1)->text(), QString("Tmout = %1 ms").arg(ZmWin->ContMeaTout));
        EXPECT_EQ(f->Item("sbRun1")->toolTip(), "Pause monitoring (ZELTO remains running)|");
        rl.Loop.miSweepClick();  // Run-Pause again: the end is requested
    });
    rl.Loop.miSweepClick();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f->Sweeping);
    EXPECT_FALSE(rl.Loop.IsSweeping());
    EXPECT_FALSE(f->Item("sbRun1")->isChecked());
    EXPECT_TRUE(f->Menu(QStringLiteral("mFile"))->menuAction()->isEnabled());
    EXPECT_EQ(f->StatusPanel(1)->text(), QString());
    EXPECT_EQ(f->Item("sbRun1")->toolTip(), "Start Zelto|");
}

// Two listeners of every run event, as the two results windows and the tuner
// view with the single-shot window are: each gets every announcement, and one
// that goes stops receiving without disturbing the other.
TEST_F(MainRunLoop, EveryListenerOfARunEventReceivesEveryRecord)
{
    TForm1* f = Started();
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(3);
    // Three measured records with motor data, then the loop is asked to end.
    QueueCw(3, {true, true});
    struct Listener {
        QObject owner;
        std::vector<int> results;
        int motor = 0, starting = 0, ended = 0, before = 0, sweeps = 0, logged = 0;
        void Connect()
        {
            TRunEvents& e = RunEvents();
            QObject::connect(&e, &TRunEvents::Result, &owner, [this](const TZresults& r) { results.push_back(int(r.Pinc + 0.5)); });
            QObject::connect(&e, &TRunEvents::MotorRecord, &owner, [this] { ++motor; });
            QObject::connect(&e, &TRunEvents::LogRecord, &owner, [this](const TZresults&) { ++logged; });
            QObject::connect(&e, &TRunEvents::RunStarting, &owner, [this] { ++starting; });
            QObject::connect(&e, &TRunEvents::RunEnded, &owner, [this] { ++ended; });
            QObject::connect(&e, &TRunEvents::BeforeStart, &owner, [this] { ++before; });
            QObject::connect(&e, &TRunEvents::SweepDone, &owner, [this] { ++sweeps; });
        }
    };
    Listener a, b;
    a.Connect();
    auto c = std::make_unique<Listener>();
    c->Connect();
    b.Connect();
    TMainRunLoop rl(*f);
    int pumped = 0;
    QTimer::singleShot(0, f, [&] { ++pumped; });
    f->Item("miFinishSwp")->setChecked(true);
    QTimer::singleShot(0, f, [&] { rl.Loop.KonciSweep(); });
    c.reset();  // a window that closed before the run
    rl.Loop.miSweepClick();
    const std::vector<int> want{1, 2, 3};
    for (const Listener* l : {&a, &b}) {
        EXPECT_EQ(l->results, want);
        EXPECT_EQ(l->logged, 3);
        EXPECT_EQ(l->motor, 3);
        EXPECT_EQ(l->starting, 1);
        EXPECT_EQ(l->ended, 1);
        EXPECT_EQ(l->before, 1);
        EXPECT_EQ(l->sweeps, 1);
    }
    EXPECT_EQ(pumped, 1);
}

// The first display window of a new setup is a Mag display, and a window the
// main window has connected knows the transform's state for its caption; a
// restored one as well.
TEST_F(MainRunLoop, FirstDisplayIsMagAndItsCaptionKnowsTheTransform)
{
    NewDisplayType = 4;  // what the plots start with before a main window exists
    TForm1* f = Started();
    ASSERT_EQ(f->DisplayWindows().size(), 1);
    auto* d = qobject_cast<TGDisplForm*>(f->DisplayWindows()[0]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Dspl->GetTypY(), 0);
    EXPECT_EQ(d->windowTitle(), DisplayNames[0] + QStringLiteral(" - Input"));
    TIniFile ini(IniPath());
    d->WriteStp(ini, 0);
    auto* again = qobject_cast<TGDisplForm*>(f->CreateDisplayWindow(&ini, TGDisplForm::SectionName(0)));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->windowTitle().contains("not assigned")) << again->windowTitle().toStdString();
}

// The feeder's display windows are the main window's at every ask, though it
// makes its list again only when they change: steps of windows made, closed and
// freed, each followed by the lists of both.
TEST_F(MainRunLoop, TheFeederListsTheDisplayWindowsAsTheyAreMadeClosedAndFreed)
{
    TForm1* f = Started();
    TMainRunLoop& rl = f->RunLoop();
    const auto sameLists = [&] {
        QList<QWidget*> fed;
        for (TGDisplForm* w : rl.Feeder.DisplayWindows()) fed << w;
        return fed == f->DisplayWindows();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"as started", [] {}},
        {"two more made", [&] {
             f->CreateDisplayWindow(nullptr, QString());
             f->CreateDisplayWindow(nullptr, QString());
         }},
        {"the middle one closed and freed", [&] {
             qobject_cast<QMdiSubWindow*>(f->DisplayWindows()[1]->parentWidget())->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"a window freed without its frame", [&] { delete f->DisplayWindows()[0]; }},
        {"one made after the frees", [&] { f->CreateDisplayWindow(nullptr, QString()); }},
        {"all but one closed", [&] {
             f->CloseDisplays(1);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    ASSERT_FALSE(f->DisplayWindows().isEmpty());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_TRUE(sameLists());
        EXPECT_TRUE(sameLists()) << "a second ask without a change";
    }
}

TEST_F(MainRunLoop, FinishSweepItemHoldsTheStop)
{
    TForm1* f = Started();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(3);
    QueueCw(5);
    f->Item("miFinishSwp")->trigger();
    ASSERT_TRUE(f->Item("miFinishSwp")->isChecked());
    TMainRunLoop rl(*f);
    QTimer::singleShot(0, f, [&] { rl.Loop.KonciSweep(); });
    rl.Loop.miSweepClick();
    EXPECT_EQ(SweepTags(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rl.Loop.Stats().Passes, 3);
}

TEST_F(MainRunLoop, ConnectedDisplayRefillsFromTheLastSweepOnATypeChange)
{
    TForm1* f = Started();
    TMainRunLoop rl(*f);
    InitRasterDepot(DefaultRasterDepot());
    NewDisplayType = 0;
    TGDisplForm w(nullptr, f);
    w.resize(400, 300);
    w.show();
    rl.AssignDisplForm(w);
    TOneSweep& s = *ZmWin->LastSwp;
    s.SetNwanted(3);
    s.Init(0);
    for (int i = 1; i <= 3; ++i) {
        TMerObjekt m{};
        m[3] = Byte(i);
        m[4] = 10;
        m[8] = 0x00;
        m[9] = 0x08;  // reflection 0.5
        s.Add(m);
    }
    QAction* power = nullptr;
    for (QAction* a : w.miDisplay->actions())
        if (!a->isSeparator() && !a->menu() && a->data().toInt() == 10) power = a;
    ASSERT_NE(power, nullptr);
    power->trigger();  // "Power": three traces
    ASSERT_EQ(w.Dspl->GetTypY(), 10);
    const TTraces& t = w.Dspl->TracesToDraw;
    ASSERT_EQ(t.Count(), 3);
    ASSERT_EQ(t[0].TraceLength(), 3);
    EXPECT_NEAR(t[0].GetY(2), 3 * w.Plot()->Oy.Stp.Nasob, 1e-9);
}

} // namespace
