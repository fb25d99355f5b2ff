// Every menu item and tool button of the three main programs, walked as a user
// would: an item that is enabled does something when chosen (it asks, opens or
// closes a window, talks to the device, changes a check mark, a caption or a
// file), and an item that is disabled is so for a reason the program states.
#include "app/form_mngr.h"
#include "app/tools/file_commands/file_commands.h"
#include "results_fixture.h"
#include "plots/gdispl_form.h"
#include "device/tuner_state.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "simulator/tuner_description.h"
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Items that end the program, start the measurement run or hand over to the
// desktop are walked by their own tests.
const QStringList NotWalked = {"miExit", "miExitNoIni", "sbExitNoIni", "miSweep", "sbRun1",
                               "miHelp", "sbHelp"};

class MenuWalk : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        // Every question is answered with Cancel; the desktop is never asked to open anything.
        prompts.OnFail = {};
    }
    int opened = 0;
    TScopedFolderOpener opener{[this](const QUrl&) {
        ++opened;
        return true;
    }};
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }

    static void Collect(QMenu* M, QList<QAction*>& Out)
    {
        for (QAction* a : M->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (a->menu()) Collect(a->menu(), Out);
            else Out << a;
        }
    }
    QList<QAction*> AllItems(TForm1* F)
    {
        QList<QAction*> all;
        for (QAction* top : F->menuBar()->actions())
            if (top->menu() && top->isVisible()) Collect(top->menu(), all);
        for (QToolBar* tb : F->findChildren<QToolBar*>())
            for (QAction* a : tb->actions())
                if (!a->isSeparator() && a->isVisible() && !a->objectName().isEmpty() && !all.contains(a)) all << a;
        return all;
    }

    // Everything a command can change that a user would notice.
    QByteArray Picture(TForm1* F)
    {
        QByteArray s;
        s += QByteArray::number(qulonglong(prompts.Log().size())) + '|' + QByteArray::number(opened) + '|';
        s += QByteArray::number(qulonglong(link.Calls.size())) + '|';
        s += QByteArray::number(qulonglong(QApplication::topLevelWidgets().size())) + '|';
        if (auto* mdi = F->findChild<QMdiArea*>())
            for (QMdiSubWindow* w : mdi->subWindowList())
                s += w->windowTitle().toUtf8() + QByteArray::number(w->geometry().x()) + ',' +
                     QByteArray::number(w->geometry().y()) + ';';
        for (QAction* a : F->findChildren<QAction*>())
            s += a->text().toUtf8() + char('0' + a->isChecked()) + char('0' + a->isEnabled()) + char('0' + a->isVisible());
        for (QToolBar* tb : F->findChildren<QToolBar*>()) s += char('0' + tb->isVisible());
        s += QByteArray::number(F->geometry().width()) + 'x' + QByteArray::number(F->geometry().height());
        s += F->palette().color(QPalette::Window).name().toUtf8();
        s += QByteArray::number(ZmWin->LastSwp->Count()) + '|';
        auto bytes = [&s](const auto& Rec) {
            const auto b = Rec.ToBytes();
            s += QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
        };
        bytes(ZmWin->VarPar);
        bytes(ZmWin->Rectif);
        bytes(ZmWin->Pulsed);
        bytes(ZmWin->DaqStp);
        bytes(AtunPar);
        s += QByteArray::number(ZmWin->PtsPerSwp) + QByteArray::number(ZmWin->MotRefreshMs) + '|';
        for (int k = 0; k < tfCount; ++k) s += char('0' + FormMngr.AssignedFlag(TToolForm(k)));
        s += QByteArray::number(QGuiApplication::clipboard()->image().cacheKey()) + '|';
        for (QWidget* w : F->DisplayWindows())
            if (auto* d = qobject_cast<TGDisplForm*>(w))
                s += QByteArray::number(d->Dspl->TracesToDraw[0].TraceLength()) + ',';
        QDirIterator it(UserFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            s += it.filePath().toUtf8() + QByteArray::number(it.fileInfo().size()) +
                 QByteArray::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        return QCryptographicHash::hash(s, QCryptographicHash::Sha1);
    }

    // Chooses A; a modal dialog it opens is closed at once and counts as its answer.
    bool DoesSomething(TForm1* F, QAction* A)
    {
        // The stub commands act on the tuner view: it is open unless A toggles it.
        if (F->TunerPresent && !FormMngr.AssignedFlag(tfKaPic) && A != F->Item("miKaView") && A != F->Item("sbTun"))
            F->Item("miKaView")->trigger();
        // A sweep to show, and displays that do not show it yet.
        if (ZmWin->LastSwp->Count() == 0) {
            if (Measured) ZmWin->LastSwp->Assign(*Measured);
            else FillSweep();
        }
        for (QWidget* w : F->DisplayWindows())
            if (auto* d = qobject_cast<TGDisplForm*>(w)) d->Dspl->TracesToDraw.VyprazdniVsetky();
        const QByteArray before = Picture(F);
        bool modal = false;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = true;
                m->close();
            }
        });
        closer.start();
        A->trigger();
        Flush();
        closer.stop();
        return modal || Picture(F) != before;
    }

    // A sweep of the link's own records, where the test's records do not fit.
    std::unique_ptr<TOneSweep> Measured;

    // Why an item is off, and whether that reason holds now.
    struct Rule {
        const char* Why;
        std::function<bool()> Holds;
    };
    using Rules = QMap<QString, Rule>;
    static bool Cw() { return ZmWin->VarPar.Waveform == 0; }
    // The signal tool bar follows the waveform: what only sampled modes have is
    // off in CW, and the samples' own buttons need the samples shown.
    Rules SignalRules(TForm1* F)
    {
        auto samplesOff = [F] { return Cw() || !F->Item("sbSampl")->isChecked(); };
        return {{"sbFreeRun", {"free run is for sampled modes", Cw}},
                {"sbTrgLvl", {"the trigger is for sampled modes", Cw}},
                {"sbSampl", {"samples are for sampled modes", Cw}},
                {"sbOneShot", {"one shot needs the samples shown", samplesOff}},
                {"sbPreTrg", {"pre-trigger needs the samples shown", samplesOff}},
                {"sbFreqOnly", {"frequency-only is for CW", [] { return !Cw(); }}}};
    }

    // Items that rightly do nothing in the present state.
    Rules IdleRules(TForm1* F)
    {
        auto wave = [](int W) { return [W] { return ZmWin->VarPar.Waveform == W; }; };
        auto noDisplays = [F] { return F->DisplWindowCount() == 0; };
        return {{"sbCW", {"CW is already the waveform", wave(0)}},
                {"sbRect", {"rectified is already the waveform", wave(1)}},
                {"sbPuls", {"pulsed is already the waveform", wave(2)}},
                {"Impress1", {"there is no display window", noDisplays}},
                {"sbImpressAll", {"there is no display window", noDisplays}},
                {"Redraw1", {"there is no display window", noDisplays}},
                {"sbRefresh", {"there is no display window", noDisplays}}};
    }

    void Walk(TForm1* F, Rules Off, const Rules& Idle = {})
    {
        Rules idle = IdleRules(F);
        for (auto it = Idle.begin(); it != Idle.end(); ++it) idle.insert(it.key(), it.value());
        ASSERT_TRUE(F->PendingItems().isEmpty()) << F->PendingItems().join(' ').toStdString();
        const Rules sig = SignalRules(F);
        for (auto it = sig.begin(); it != sig.end(); ++it) Off.insert(it.key(), it.value());
        int walked = 0;
        for (QAction* a : AllItems(F)) {
            const QString n = a->objectName();
            SCOPED_TRACE(n.toStdString() + " \"" + a->text().toStdString() + "\"");
            const bool ruled = Off.contains(n) && Off[n].Holds();
            if (!a->isEnabled()) {
                EXPECT_TRUE(ruled) << "disabled without a rule";
                continue;
            }
            EXPECT_FALSE(ruled) << "enabled although " << Off.value(n).Why;
            if (NotWalked.contains(n)) continue;
            const bool mayIdle = idle.contains(n) && idle[n].Holds();
            EXPECT_TRUE(DoesSomething(F, a) || mayIdle) << "enabled but does nothing";
            ++walked;
        }
        EXPECT_GT(walked, 60) << "the walk reached the menus";
    }
};

TEST_F(MenuWalk, KaRs)
{
    Walk(Started(Serial), {{"miCanBus", {"the serial build has no CAN bus", [] { return true; }}}});
}

TEST_F(MenuWalk, ToolRs)
{
    auto always = [] { return true; };
    Walk(Started(Service), {{"miCanBus", {"the serial build has no CAN bus", always}},
                            {"miMakeCfg", {"the service edition writes no power-up state", always}}},
         {{"miTxTiming", {"the service edition's dialog closes as soon as it is made", always}},
          {"miDaqSetup", {"the service edition's dialog closes as soon as it is made", always}}});
}

TEST_F(MenuWalk, ZeSim)
{
    FreeDeviceObject();
    InitDeviceObject(TBuildProfile{TBuildProfile::Sim, false});
    TTunerDescr d = TTunerDescr::Defaults();
    TTunerState st = TTunerState::Defaults();
    TModelDevice dev = TModelDevice::Defaults();
    TZeModel model{d, st, dev, [] { return 0.5; }};
    TZmLinkSim sim;
    form = new TForm1(TBuildProfile{TBuildProfile::Sim, false},
                      std::make_unique<TZeSimStarter>(sim, [] { return nullptr; }));
    Start(form);
    // The displays show the model's own records.
    Measured = std::make_unique<TOneSweep>();
    Measured->SetNwanted(4);
    Measured->Init(0);
    for (int i = 0; i < 4; ++i) {
        TMdoBuf rec{};
        model.GetMobBytesAndTune(1, rec);
        TMerObjekt m{};
        std::copy_n(rec.begin(), std::min(rec.size(), m.size()), m.begin());
        Measured->Add(m);
    }
    Walk(form, {{"miCanBus", {"the simulator has no CAN bus", [] { return true; }}}},
         {{"miRead", {"the tuner view already shows the model's stubs", [] { return true; }}}});
}

}  // namespace
