// The Alt+letter of a button in the MDI child that has the focus clicks that
// button, before the main menu's letter of the same key: in the single-shot
// window, idle and while the run loop runs.
#include "app/form_mngr.h"
#include "app/main_run_host.h"
#include "app/tools/single_shot/single_shot.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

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

} // namespace
