// The accelerators of the MDI child that has the focus come before the main
// window's shortcuts of the same key: the Alt+letter of a button clicks that
// button, before the main menu's letter (in the single-shot window, idle and
// while the run loop runs), and a child window's own shortcut comes before a main
// window item's. Every such clash of the programs' child windows is pressed.
#include "app/form_mngr.h"
#include "app/main_run_host.h"
#include "app/tools/single_shot/single_shot.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>

namespace {

class ChildMnemonics : public MainFormFixture {
protected:
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
    // The single-shot window as the active child, with the focus on Focus
    // (its "R&un-Stop" when null).
    TTrgForm* OpenSingleShot()
    {
        TForm1* f = Started();
        f->Item("miViewSingleShot")->trigger();
        auto* w = qobject_cast<TTrgForm*>(FormMngr.Form(tfTrg));
        if (!w) return nullptr;
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (!sub) return nullptr;
        f->MdiArea->setActiveSubWindow(sub);
        f->activateWindow();
        w->bRunStop->setFocus();
        QCoreApplication::processEvents();
        return w;
    }
    static void AltKey(Qt::Key K)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, K, Qt::AltModifier);
    }
};

struct Mnemonic {
    Qt::Key key;
    QPushButton* TTrgForm::*button;
};
// Every "&" caption of the window; U, M, F, O and E are also letters of the main menu.
const Mnemonic Mnemonics[] = {
    {Qt::Key_U, &TTrgForm::bRunStop},   {Qt::Key_M, &TTrgForm::bMeas},     {Qt::Key_F, &TTrgForm::bFetch},
    {Qt::Key_O, &TTrgForm::bClrFifo},   {Qt::Key_R, &TTrgForm::bReadStubs}, {Qt::Key_T, &TTrgForm::bMeaTun},
    {Qt::Key_E, &TTrgForm::bMeaTunMea}, {Qt::Key_H, &TTrgForm::bRefresh},
};

TEST_F(ChildMnemonics, EachAltLetterOfTheSingleShotWindowClicksItsButton)
{
    TTrgForm* w = OpenSingleShot();
    ASSERT_NE(w, nullptr);
    for (const Mnemonic& m : Mnemonics) {
        QPushButton* b = w->*m.button;
        SCOPED_TRACE(b->text().toStdString());
        ASSERT_EQ(QKeySequence::mnemonic(b->text()), QKeySequence(Qt::AltModifier | m.key));
        int clicked = 0;
        const auto c = QObject::connect(b, &QPushButton::clicked, [&] { ++clicked; });
        AltKey(m.key);
        Flush();
        QObject::disconnect(c);
        EXPECT_EQ(clicked, 1);
        ASSERT_TRUE(FormMngr.Form(tfTrg)) << "the window is still there";
    }
    // The handler ran: "&Fetch" sent its command and reported it.
    const int before = int(link.CallsOf("Command").size());
    AltKey(Qt::Key_F);
    Flush();
    EXPECT_GT(int(link.CallsOf("Command").size()), before);
    EXPECT_TRUE(w->SBarPanel[2]->text().startsWith("\"Fetch\" ")) << w->SBarPanel[2]->text().toStdString();
    CloseWith(NoSave);
}

TEST_F(ChildMnemonics, AltFDuringARunReachesFetch)
{
    TTrgForm* w = OpenSingleShot();
    ASSERT_NE(w, nullptr);
    TForm1* f = form.data();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(3);
    QueueCw(200);
    int fetched = 0;
    bool running = false;
    QObject::connect(w->bFetch, &QPushButton::clicked, [&] { ++fetched; });
    QTimer step;
    step.setInterval(0);
    QObject::connect(&step, &QTimer::timeout, f, [&] {
        if (f->RunLoop().Loop.Stats().Records < 1 && link.Clock->TickCount() < 200000) return;
        step.stop();
        running = f->IsSweeping();
        AltKey(Qt::Key_F);
        f->Item("sbRun1")->trigger();
    });
    step.start();
    f->Item("miSweep")->trigger();
    Flush();
    EXPECT_TRUE(running) << "the key came during the run";
    EXPECT_EQ(fetched, 1);
    EXPECT_TRUE(w->SBarPanel[2]->text().startsWith("\"Fetch\" ")) << w->SBarPanel[2]->text().toStdString();
    CloseWith(NoSave);
}

// Without the single-shot window in focus its letters click nothing of it.
TEST_F(ChildMnemonics, OutsideTheChildItsLettersClickNothing)
{
    TTrgForm* w = OpenSingleShot();
    ASSERT_NE(w, nullptr);
    int fetched = 0;
    QObject::connect(w->bFetch, &QPushButton::clicked, [&] { ++fetched; });
    form->MdiArea->setActiveSubWindow(nullptr);
    form->MdiArea->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    Flush();
    EXPECT_EQ(fetched, 0) << "the focus is outside the single-shot window";
    CloseWith(NoSave);
}

// ---- every clash of a child window's accelerator with a key of the main window ----

// The keys the main window answers wherever the focus is in it: its items'
// shortcuts and the letters of its menu titles.
QMap<QKeySequence, QString> MainKeys(TForm1* F)
{
    QMap<QKeySequence, QString> keys;
    for (QAction* a : F->Items())
        if (a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty()) keys[a->shortcut()] = a->objectName();
    for (QAction* m : F->menuBar()->actions()) {
        const QKeySequence k = QKeySequence::mnemonic(m->text());
        if (m->isVisible() && !k.isEmpty()) keys[k] = m->text();
    }
    return keys;
}

// One accelerator of a child window: a button's mnemonic or an action's shortcut.
struct ChildKey {
    QPointer<QMdiSubWindow> Window;
    QPointer<QObject> Control;
    QKeySequence Key;
    QString Text;
};

QList<ChildKey> ChildKeys(QMdiSubWindow* S, QStringList& Others)
{
    QList<ChildKey> keys;
    QList<QWidget*> all = S->findChildren<QWidget*>();
    all.prepend(S);
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !QKeySequence::mnemonic(b->text()).isEmpty())
            keys.append({S, b, QKeySequence::mnemonic(b->text()), b->text()});
        for (QAction* a : w->actions())
            if (a->isEnabled() && !a->shortcut().isEmpty()) keys.append({S, a, a->shortcut(), a->text()});
        // The kinds no window has today: told, so that a new one gets its case.
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy() && !QKeySequence::mnemonic(l->text()).isEmpty())
            Others << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w); g && !QKeySequence::mnemonic(g->title()).isEmpty())
            Others << g->title();
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                if (!QKeySequence::mnemonic(t->tabText(i)).isEmpty()) Others << t->tabText(i);
    }
    return keys;
}

// The service editions have neither display windows nor the single-shot
// window: no child window of theirs shares a key with the main window.
enum class Program { KaRs, ZeSim };

class ChildAccelerators : public ChildMnemonics, public ::testing::WithParamInterface<Program> {
protected:
    void TearDown() override
    {
        if (form) CloseWith(NoSave);
        if (shell) parts.AfterMainWindow();
        Flush();
        ChildMnemonics::TearDown();
    }
    // The program's main window through its start-up (the simulator's with its
    // own shell: model window, chart and scenario maker).
    TForm1* StartProgram(Program P)
    {
        if (P != Program::ZeSim) return Started();
        const TBuildProfile sim{TBuildProfile::Sim, false};
        device.Renew(sim);
        shell = std::make_unique<TZeSimShell>();
        parts = shell->Parts(false);
        form = new TForm1(sim, parts.MakeStarter());
        parts.BeforeShow(*form);
        Start(form);
        return form.data();
    }
    // Every tool window the program's items offer, and a display window.
    void OpenEveryChild(TForm1* F)
    {
        const std::pair<const char*, TToolForm> items[] = {
            {"miViewResMaxi", tfZeRes}, {"miViewResMini", tfZeSmall},    {"miViewSysInfo", tfSysInfo},
            {"miViewLogWin", tfLog},    {"miViewSingleShot", tfTrg},     {"miKaView", tfKaPic},
            {"miScenario", tfKaSce}};
        for (const auto& [name, kind] : items) {
            QAction* a = F->Item(QString::fromLatin1(name));
            if (a && a->isVisible() && a->isEnabled() && !FormMngr.AssignedFlag(kind)) a->trigger();
        }
        QAction* display = F->Item("miNewDisp");
        if (F->DisplWindowCount() == 0 && display->isVisible() && display->isEnabled()) display->trigger();
        Flush();
    }

    std::unique_ptr<TZeSimShell> shell;
    TProgramParts parts;
};

TEST_P(ChildAccelerators, EveryKeyAChildWindowSharesWithTheMainWindowGoesToTheChild)
{
    // What the start-up and the handlers ask is answered with Cancel.
    prompts.OnFail = {};
    TForm1* f = StartProgram(GetParam());
    ASSERT_TRUE(f && f->StartUpFinished());
    OpenEveryChild(f);
    const QMap<QKeySequence, QString> mainKeys = MainKeys(f);
    int mainTriggered = 0;
    for (QAction* a : f->Items()) QObject::connect(a, &QAction::triggered, f, [&] { ++mainTriggered; });
    QStringList others, clashes;
    QList<ChildKey> keys;
    for (QMdiSubWindow* s : f->MdiArea->subWindowList()) keys += ChildKeys(s, others);
    EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
    for (const ChildKey& c : keys) {
        if (!mainKeys.contains(c.Key)) continue;
        ASSERT_TRUE(c.Window && c.Control);
        const QString what = c.Window->widget()->windowTitle() + ": \"" + c.Text + "\" " + c.Key.toString() + " (main: "
                             + mainKeys[c.Key] + ")";
        clashes << what;
        SCOPED_TRACE(what.toStdString());
        f->MdiArea->setActiveSubWindow(c.Window);
        f->activateWindow();
        if (auto* b = qobject_cast<QWidget*>(c.Control.data())) b->setFocus();
        else c.Window->widget()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget() && c.Window->isAncestorOf(QApplication::focusWidget()));
        int fired = 0;
        QMetaObject::Connection con;
        if (auto* b = qobject_cast<QAbstractButton*>(c.Control.data()))
            con = QObject::connect(b, &QAbstractButton::clicked, [&] { ++fired; });
        else
            con = QObject::connect(qobject_cast<QAction*>(c.Control.data()), &QAction::triggered, [&] { ++fired; });
        mainTriggered = 0;
        const QKeyCombination k = c.Key[0];
        QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        Flush();
        QObject::disconnect(con);
        ASSERT_TRUE(form) << "the program ended";
        EXPECT_EQ(fired, 1) << "the child window's own";
        EXPECT_EQ(mainTriggered, 0) << "and not the main window's";
    }
    // The display window's "&Default", the single-shot window's letters and the
    // simulator's "&Apply" and "Load &Mem".
    const size_t least[] = {6, 8};
    EXPECT_GE(size_t(clashes.size()), least[int(GetParam())]) << clashes.join("\n").toStdString();
    std::cout << "clashes:\n  " << clashes.join("\n  ").toStdString() << "\n";
}

std::string ProgramName(const ::testing::TestParamInfo<Program>& I)
{
    static const char* const names[] = {"Ka_rs", "ZeSim"};
    return names[int(I.param)];
}
INSTANTIATE_TEST_SUITE_P(Programs, ChildAccelerators, ::testing::Values(Program::KaRs, Program::ZeSim),
                         ProgramName);

} // namespace
