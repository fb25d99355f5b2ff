// Input kept while work that held it runs, and handed on once the work has ended:
// keys, their shortcuts and closes of the window system, through the platform's
// own delivery, in their order and once.
#include "common/busy_window.h"
#include "common/kept_input.h"
#include "common/msg_form.h"
#include "common/wait_window.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window with an edit that has the keyboard and an Alt+X shortcut, which
// notes what the edit held when it fired; it counts its closes.
class TTypedWindow : public QWidget {
public:
    TTypedWindow()
    {
        Edit = new QLineEdit(this);
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(Edit);
        auto* exit = new QAction(this);
        exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
        addAction(exit);
        connect(exit, &QAction::triggered, this, [this] { Fired << Edit->text(); });
        resize(300, 100);
        show();
        activateWindow();
        Edit->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
    QWindow* Handle() { return windowHandle(); }
    QLineEdit* Edit;
    QStringList Fired;
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* E) override
    {
        ++Closes;
        E->ignore();
    }
};

// Lets the event loop run until the kept input is all handed on (or 5 s pass).
bool HandedOn()
{
    QElapsedTimer t;
    t.start();
    while (KeptInputCount() > 0 && t.elapsed() < 5000) PumpEventsFor(10);
    for (int i = 0; i < 3; ++i) PumpEventsFor(5);
    return KeptInputCount() == 0;
}

} // namespace

TEST(KeptInput, KeysShortcutsAndClosesWaitForTheEndOfTheWorkInTheirOrder)
{
    TTypedWindow w;
    {
        TWorkDepth work;
        {
            TKeptInput keep;
            QTest::keyClick(w.Handle(), Qt::Key_A);
            QTest::keyClick(w.Handle(), Qt::Key_X, Qt::AltModifier);
            QTest::keyClick(w.Handle(), Qt::Key_B);
            w.Handle()->close();
        }
        EXPECT_EQ(w.Edit->text(), QString()) << "no key handled while kept";
        EXPECT_TRUE(w.Fired.isEmpty()) << "no shortcut fired while kept";
        EXPECT_EQ(w.Closes, 0);
        EXPECT_GE(KeptInputCount(), 7);
        // Still inside the work: nothing handed on yet.
        for (int i = 0; i < 5; ++i) PumpEventsFor(5);
        EXPECT_EQ(w.Edit->text(), QString());
        EXPECT_EQ(w.Closes, 0);
    }
    ASSERT_TRUE(HandedOn());
    EXPECT_EQ(w.Edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(w.Fired, QStringList{QStringLiteral("a")}) << "Alt+X once, between the two letters";
    EXPECT_EQ(w.Closes, 1) << "the close came once";
}

TEST(KeptInput, NoShortcutOfAWindowBehindAnOpenBoxFires)
{
    TTypedWindow w;
    QDialog box(&w);
    box.setWindowModality(Qt::ApplicationModal);
    {
        TModalBox open;
        box.show();
        ASSERT_EQ(QGuiApplication::modalWindow(), box.windowHandle());
        EXPECT_TRUE(ModalBoxOpen());
        // The key goes to the window behind the box, as a key typed before the
        // box took the keyboard does.
        QTest::keyClick(w.Handle(), Qt::Key_X, Qt::AltModifier);
        EXPECT_TRUE(w.Fired.isEmpty()) << "the shortcut of a window the box blocks fired";
        box.hide();
    }
    EXPECT_FALSE(ModalBoxOpen());
    EXPECT_TRUE(HandedOn());
    EXPECT_TRUE(w.Fired.isEmpty()) << "a key the box refused is not handed on later";
}

// The wait window, the busy window and the timed notice are shown without
// taking the keyboard from the window the user is in.
TEST(KeptInput, WaitWindowsTakeNoKeyboard)
{
    TTypedWindow w;
    ShowWait(QString(), QStringLiteral("Waiting for Zelto to Stop..."));
    ShowBusy(QStringLiteral("Writing system settings..."));
    TMsgForm notice;
    notice.show();
    for (QWidget* shown : std::initializer_list<QWidget*>{Cakaj, RobimM, &notice}) {
        EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating)) << shown->objectName().toStdString();
        EXPECT_TRUE(shown->windowFlags() & Qt::WindowDoesNotAcceptFocus) << shown->objectName().toStdString();
    }
    for (int i = 0; i < 5; ++i) PumpEventsFor(5);
    EXPECT_EQ(QApplication::activeWindow(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.Edit);
    FreeWait();
    FreeBusy();
}
