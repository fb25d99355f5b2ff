// The prompts: the scripted ones tests rely on, and the real Qt dialogs
// driven through their widgets.
#include "common/help_dispatcher.h"
#include "common/input_form.h"
#include "common/msg_form.h"
#include "common/qt_prompts.h"
#include "scripted_prompts.h"
#include "test_clocks.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "support/qstring_printer.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Answers the modal dialog that exec() shows: Step is called with the
// active modal widget until it returns true. A real-time safety net closes
// every modal widget after 5 s, so a wrong test fails instead of hanging.
class ModalDriver {
public:
    // The timer only ticks while an event loop runs, so the driver must exist before the modal
    // call, whose own loop then delivers the ticks. The lambda holds this without a context
    // object; that works because the sender, timer_, is a member and its connection ends with the
    // driver.
    explicit ModalDriver(std::function<bool(QWidget*)> Step) : step_(std::move(Step))
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    // Tests check this before they look at an answer, because a box closed by the safety net
    // returns a result that says nothing about the code under test.
    bool TimedOut() const { return timedOut_; }
    int Steps() const { return steps_; }

private:
    void Tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        // The deadline counts from construction, not from the moment a box appears, so one driver
        // has 5 s for all the boxes it meets.
        if (clock_.elapsed() > 5000) {
            timedOut_ = true;
            timer_.stop();
            // Modal boxes can be nested: closing the front one makes the one beneath it active, so
            // the loop goes on until none is left.
            while (QWidget* m = QApplication::activeModalWidget())
                m->close();
            return;
        }
        // A widget whose step returned true is not stepped again while it stays the last one
        // answered. A step that returns false leaves last_ alone, so the same widget is tried
        // again at the next tick, 5 ms later.
        if (w && w != last_) {
            if (step_(w)) {
                ++steps_;
                last_ = w;
            }
        }
    }
    std::function<bool(QWidget*)> step_;
    QTimer timer_;
    QElapsedTimer clock_;
    // A QPointer turns null when the widget is destroyed, so a new box that happens to get the
    // same address still counts as new.
    QPointer<QWidget> last_;
    bool timedOut_ = false;
    int steps_ = 0;
};

// The comparison is exact, accelerator ampersand included, so "&OK" and "OK" are different
// captions here. Returns null when no button matches.
QPushButton* ButtonByText(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks the button with this caption on the next modal widget; the click
// is posted so exec() regains control first.
std::function<bool(QWidget*)> Click(const QString& caption)
{
    // The caption is captured by value because the returned function outlives this call. A false
    // result while the button is missing makes the driver try again.
    return [caption](QWidget* w) {
        QPushButton* b = ButtonByText(w, caption);
        if (!b)
            return false;
        // The button is also the context object of the posted call, so the click is dropped if the
        // button is destroyed first.
        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        return true;
    };
}

} // namespace

// ---------------------------------------------------------------- scripted

TEST(ScriptedPrompts, AnswersInOrderAndRecordsEveryQuestion)
{
    ScriptedPrompts sp;
    // A question without a fitting scripted answer becomes a failure of this test.
    sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    // A caption is matched without its accelerator mark and without regard to letter case, so this
    // text selects the third button, index 2. The next line queues an answer by index instead.
    sp.QueueButton(QStringLiteral("terminate WITHOUT saving setup"));
    sp.QueueButton(0);
    sp.QueueInput(QStringLiteral("42"));
    sp.QueueInputCancel();
    sp.QueueSaveFile(QStringLiteral("/tmp/a.txt"));
    sp.QueueOpenFile(QString());
    sp.QueueColor(QColor(Qt::red));
    sp.QueueFont(QFont(QStringLiteral("Serif"), 14));

    const QStringList closeBtns = {BtnYes, BtnNo, QStringLiteral("&Terminate without saving setup")};
    EXPECT_EQ(sp.MessageDlg(QStringLiteral("Close"), QStringLiteral("Terminate ZelSoft?"),
                            MsgKind::Confirmation, closeBtns, 0, QStringLiteral("Main")),
              2);
    EXPECT_EQ(sp.MessageDlg(QString(), QStringLiteral("x"), MsgKind::Error, {BtnOK}), 0);

    QString v = QStringLiteral("7");
    EXPECT_TRUE(sp.InputQuery(QStringLiteral("C"), QStringLiteral("P"), v));
    EXPECT_EQ(v, QStringLiteral("42"));
    v = QStringLiteral("7");
    EXPECT_FALSE(sp.InputQuery(QStringLiteral("C"), QStringLiteral("P"), v));
    EXPECT_EQ(v, QStringLiteral("7")) << "Cancel leaves the value alone";

    QString f = QStringLiteral("old.txt");
    EXPECT_TRUE(sp.SaveFileDlg(QStringLiteral("Save"), QStringLiteral("/tmp"), QStringLiteral("T|*.txt"),
                               QStringLiteral("txt"), f));
    EXPECT_EQ(f, QStringLiteral("/tmp/a.txt"));
    // A cancelled file dialog returns false and leaves the caller's name as it was.
    f = QStringLiteral("keep");
    EXPECT_FALSE(sp.OpenFileDlg(QStringLiteral("Open"), QString(), QString(), QString(), f));
    EXPECT_EQ(f, QStringLiteral("keep"));
    QColor c(Qt::blue);
    EXPECT_TRUE(sp.ColorDlg(c));
    EXPECT_EQ(c, QColor(Qt::red));
    QFont font = DefaultDlgFont();
    EXPECT_TRUE(sp.FontDlg(font));
    EXPECT_EQ(font.pointSize(), 14);
    sp.TimedMsg(QStringLiteral("Done"), 1500);
    sp.Beep();

    EXPECT_TRUE(sp.AllUsed());
    EXPECT_TRUE(sp.Errors().isEmpty());
    // Ten calls were made: two messages, two inputs, and one each of save, open, colour, font,
    // timed notice and beep. The log keeps them in call order, so index 2 is the first input and
    // index 4 the save dialog.
    ASSERT_EQ(sp.Log().size(), 10u);
    const auto& first = sp.Log()[0];
    EXPECT_EQ(first.Caption, QStringLiteral("Close"));
    EXPECT_EQ(first.Buttons, closeBtns);
    EXPECT_EQ(first.HelpTopic, QStringLiteral("Main"));
    EXPECT_EQ(first.Type, MsgKind::Confirmation);
    EXPECT_EQ(sp.Log()[2].Value, QStringLiteral("7")) << "the default text is recorded";
    EXPECT_EQ(sp.Log()[4].DefaultExt, QStringLiteral("txt"));
    EXPECT_EQ(sp.Of(ScriptedPrompts::Kind::TimedMsg).at(0).Ms, 1500);
    EXPECT_EQ(sp.Beeps(), 1);
}

TEST(ScriptedPrompts, UnscriptedOrImpossibleAnswersCancelAndReport)
{
    ScriptedPrompts sp;
    QStringList reported;
    // The reports are collected rather than raised as failures, since this test provokes them on
    // purpose.
    sp.OnFail = [&](const QString& m) { reported << m; };

    EXPECT_EQ(sp.MessageDlg(QStringLiteral("Cap"), QStringLiteral("Sure?"), MsgKind::Warning,
                            {BtnYes, BtnNo}),
              -1);
    QString v = QStringLiteral("d");
    EXPECT_FALSE(sp.InputQuery(QStringLiteral("C"), QStringLiteral("P"), v));
    QFont font;
    EXPECT_FALSE(sp.FontDlg(font));
    QString file;
    EXPECT_FALSE(sp.SaveFileDlg(QString(), QString(), QString(), QString(), file));

    // This answer is queued but cannot be given, because the box has no such button. Index 3 below
    // fails likewise on a box with a single button.
    sp.QueueButton(QStringLiteral("Retry"));
    EXPECT_EQ(sp.MessageDlg(QString(), QStringLiteral("t"), MsgKind::Error, {BtnOK}), -1);
    sp.QueueButton(3);
    EXPECT_EQ(sp.MessageDlg(QString(), QStringLiteral("t"), MsgKind::Error, {BtnOK}), -1);

    // Four calls had no answer queued and two had an impossible one. The reports come in call
    // order, so index 4 belongs to the Retry case.
    EXPECT_EQ(sp.Errors().size(), 6);
    EXPECT_EQ(reported, sp.Errors());
    EXPECT_TRUE(sp.Errors()[0].contains(QStringLiteral("Sure?")));
    EXPECT_TRUE(sp.Errors()[4].contains(QStringLiteral("Retry")));
    EXPECT_FALSE(sp.Log()[0].Scripted);
}

TEST(ScriptedPrompts, ScopedGuardInstallsAndRestores)
{
    Prompts* before = &CurrentPrompts();
    ScriptedPrompts outer, inner;
    {
        ScopedPrompts g1(&outer);
        EXPECT_EQ(&CurrentPrompts(), &outer);
        {
            // Guards nest: each one puts back the prompts that were current when it was made, so
            // the outer script returns when g2 ends.
            ScopedPrompts g2(&inner);
            EXPECT_EQ(&CurrentPrompts(), &inner);
        }
        EXPECT_EQ(&CurrentPrompts(), &outer);
    }
    EXPECT_EQ(&CurrentPrompts(), before);
    EXPECT_NE(dynamic_cast<QtPrompts*>(before), nullptr) << "the programs run on the Qt prompts";
}

TEST(Prompts, StripAccelAndFilters)
{
    EXPECT_EQ(StripAccel(QStringLiteral("&Terminate without saving setup")),
              QStringLiteral("Terminate without saving setup"));
    // A doubled ampersand stands for a literal one and becomes a single "&", while the single mark
    // before "close" disappears.
    EXPECT_EQ(StripAccel(QStringLiteral("Save && &close")), QStringLiteral("Save & close"));
    // The filter text alternates captions and masks, separated by bars. Semicolons between masks
    // become spaces, and a caption that already ends in its mask does not get it a second time.
    EXPECT_EQ(FilterToQt(QStringLiteral("Text files|*.txt;*.log|All files (*.*)|*.*")),
              QStringList({QStringLiteral("Text files (*.txt *.log)"), QStringLiteral("All files (*.*)")}));
    EXPECT_TRUE(FilterToQt(QString()).isEmpty());
}

// ---------------------------------------------------------------- Qt message box

TEST(QtPromptsMessageDlg, ReturnsTheIndexOfTheClickedOwnCaption)
{
    QtPrompts qt;
    QString title, text, def;  // read while the box lives: it is gone when MessageDlg returns
    QStringList order;
    ModalDriver drv([&](QWidget* w) {
        // The driver offers whatever modal widget is active; returning false for anything but a
        // message box keeps it waiting.
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        title = box->windowTitle();
        text = box->text();
        def = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The buttons stand left to right in the order given, whatever their meaning.
        box->show();
        // The list from buttons() need not follow the screen order, so the buttons are sorted by
        // their global x position before the captions are compared.
        QList<QAbstractButton*> shown = box->buttons();
        std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        for (QAbstractButton* b : shown) order << b->text();
        return Click(QStringLiteral("&Terminate without saving setup"))(w);
    });
    // The default index 1 must make BtnNo the default button, while the click goes to index 2, so
    // a result of 1 would mean that the default was returned instead of the clicked button. The
    // line break in the text is expected to arrive as a plain newline.
    const int r = qt.MessageDlg(QString(), QStringLiteral("Terminate ZelSoft?\r\nReally"),
                                MsgKind::Confirmation,
                                {BtnYes, BtnNo, QStringLiteral("&Terminate without saving setup")}, 1);
    ASSERT_FALSE(drv.TimedOut());
    EXPECT_EQ(r, 2);
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(text, QStringLiteral("Terminate ZelSoft?\nReally"));
    EXPECT_EQ(def, BtnNo);
    EXPECT_EQ(order, (QStringList{BtnYes, BtnNo, QStringLiteral("&Terminate without saving setup")}));
}

TEST(QtPromptsMessageDlg, EscapePicksCancelAndHelpShowsTheBoxAgain)
{
    QTemporaryDir dir;
    QDir().mkpath(HelpFolder(dir.path()));
    // The help page has to exist as a file in the temporary folder so that the topic can be
    // resolved to it; its content is not read here.
    QFile page(HelpFolder(dir.path()) + QStringLiteral("COM Setup.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // MyHelp is global, so its state is copied here and put back after the dialog.
    TMyHelp saved = MyHelp;
    MyHelp.Init(1);
    MyHelp.SetPath(HelpFolder(dir.path()));
    QList<QUrl> opened;
    // Records the address instead of starting a browser; returning true reports that the page was
    // opened.
    MyHelp.Opener = [&](const QUrl& u) { opened << u; return true; };

    QtPrompts qt;
    int shown = 0;
    ModalDriver drv([&](QWidget* w) {
        if (!qobject_cast<QMessageBox*>(w))
            return false;
        // The driver does not step the same living widget twice, so reaching 2 means that the Help
        // click led to a newly created box. Showing the same box object again would end in the
        // timeout.
        ++shown;
        if (shown == 1)
            return Click(QStringLiteral("Help"))(w);
        QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_Escape); });
        return true;
    });
    const int r = qt.MessageDlg(QStringLiteral("COM Setup"), QStringLiteral("No answer"),
                                MsgKind::Error, {BtnAbort, BtnRetry, BtnCancel}, 1,
                                QStringLiteral("COM Setup"));
    // Restored before the ASSERT below: a failure there returns at once and would leave the global
    // Opener holding a reference to the dead local list.
    MyHelp = saved;
    ASSERT_FALSE(drv.TimedOut());
    EXPECT_EQ(shown, 2);
    // Escape yields the index of BtnCancel, 2, and not the default index 1.
    EXPECT_EQ(r, 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), HelpFolder(dir.path()) + QStringLiteral("COM Setup.htm"));
}

// ---------------------------------------------------------------- input box

TEST(TInputForm, LaysOutAroundThePromptWhenShown)
{
    struct Case { QString prompt; bool wide; };
    // A short prompt leaves the edit wider than the label, while a prompt with a long line sets
    // the width of the edit.
    const Case cases[] = {
        {QStringLiteral("Count:"), false},
        {QStringLiteral("Possible suffixes (no space, letter case irrelevant):\r\n"
                        "   P=pico  N=nano  U=micro  I=milli  and a good deal more text here"),
         true},
    };
    for (const Case& c : cases) {
        TInputForm f;
        f.Setup(QStringLiteral("Enter integer value"), c.prompt, QStringLiteral("17"));
        // Shown without exec(), so the test needs no driver and can read the geometry directly.
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Enter integer value"));
        EXPECT_FALSE(f.lbPrompt->text().contains(QLatin1Char('\r')));
        EXPECT_EQ(f.lbPrompt->pos(), QPoint(12, 8));
        EXPECT_EQ(f.edValue->x(), 12);
        // Heights depend on the font, so positions are checked relative to the widget above, with
        // a gap of 8 pixels.
        EXPECT_EQ(f.edValue->y(), f.lbPrompt->y() + f.lbPrompt->height() + 8);
        if (c.wide)
            EXPECT_EQ(f.edValue->width(), f.lbPrompt->width());
        else
            EXPECT_GT(f.edValue->width(), f.lbPrompt->width());
        const int btnTop = f.edValue->y() + f.edValue->height() + 8;
        EXPECT_EQ(f.bOK->y(), btnTop);
        EXPECT_EQ(f.bCancel->y(), btnTop);
        // The edit has a margin of 12 pixels on each side.
        EXPECT_EQ(f.width(), f.edValue->width() + 12 + 12);
        EXPECT_EQ(f.height(), f.bOK->y() + f.bOK->height() + 8);
        // The buttons stand 4 pixels to either side of the middle, which leaves 8 between them.
        EXPECT_EQ(f.bOK->x() + f.bOK->width(), f.width() / 2 - 4);
        EXPECT_EQ(f.bCancel->x(), f.width() / 2 + 4);
        EXPECT_EQ(f.edValue->selectedText(), QStringLiteral("17"));
        EXPECT_TRUE(f.bOK->isDefault());
        EXPECT_EQ(f.bOK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(f.bCancel->text(), QStringLiteral("Cancel"));
    }
}

TEST(TInputForm, TypedTextIsTheAnswerOnOkOnly)
{
    TInputForm f;
    f.Setup(QStringLiteral("C"), QStringLiteral("P:"), QStringLiteral("17"));
    f.show();
    QTest::keyClicks(f.edValue, QStringLiteral("2.5k"));   // replaces the selected default
    QTest::mouseClick(f.bOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // LastAnswer is static and so shared by all forms; it outlives the form that set it.
    EXPECT_EQ(TInputForm::LastAnswer, QStringLiteral("2.5k"));

    TInputForm g;
    g.Setup(QStringLiteral("C"), QStringLiteral("P:"), QStringLiteral("1"));
    g.show();
    QTest::keyClicks(g.edValue, QStringLiteral("99"));
    QTest::mouseClick(g.bCancel, Qt::LeftButton);
    EXPECT_EQ(g.result(), QDialog::Rejected);
    // Cancelling the second form must not store its 99, so the text accepted by the first form is
    // still there.
    EXPECT_EQ(TInputForm::LastAnswer, QStringLiteral("2.5k"));
}

TEST(QtPromptsInputQuery, RunsTheRealInputBox)
{
    QtPrompts qt;
    QString caption;
    // Held by pointer so that it can be destroyed before the next driver starts.
    auto drv = std::make_unique<ModalDriver>([&](QWidget* w) {
        auto* f = qobject_cast<TInputForm*>(w);
        if (!f)
            return false;
        caption = f->windowTitle();
        // Typing is posted so that the driver's tick can finish first; Return closes the box, and
        // the form as context object drops the call if it is already gone.
        QTimer::singleShot(0, f, [f] {
            QTest::keyClicks(f->edValue, QStringLiteral("123"));
            QTest::keyClick(f->edValue, Qt::Key_Return);   // the default button
        });
        return true;
    });
    QString v = QStringLiteral("5");
    const bool ok = qt.InputQuery(QStringLiteral("Enter integer value"), QStringLiteral("Count:"), v);
    ASSERT_FALSE(drv->TimedOut());
    // A living first driver would also answer the next input box, type 123 and press Return, which
    // would compete with the Cancel click.
    drv.reset();
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, QStringLiteral("123"));
    EXPECT_EQ(caption, QStringLiteral("Enter integer value"));

    ModalDriver cancel(Click(QStringLiteral("Cancel")));
    v = QStringLiteral("5");
    EXPECT_FALSE(qt.InputQuery(QStringLiteral("C"), QStringLiteral("P"), v));
    ASSERT_FALSE(cancel.TimedOut());
    EXPECT_EQ(v, QStringLiteral("5"));
}

// ---------------------------------------------------------------- timed notice

TEST(QtPromptsTimedMsg, LengthIsClampedAndWaitedOnTheClock)
{
    struct Case { int asked; int64_t waited; };
    // Requests are limited to 0..10000 ms: 20000 waits 10000, and -5 does not wait.
    const Case cases[] = {{20000, 10000}, {-5, 0}, {0, 0}, {1234, 1234}, {10000, 10000}};
    QtPrompts qt;
    for (const Case& c : cases) {
        // The start lies 296 ticks below 2^32, so a wait of 1234 crosses the wrap. A deadline
        // compared as a plain unsigned number would end too early or too late.
        FakeClock fake(4294967000u);   // the tick counter wraps during the wait
        // Declared after the fake clock and therefore destroyed first, so the fake is no longer
        // installed when it goes away.
        ScopedClock guard(&fake);
        const int64_t before = fake.NanoCount();
        qt.TimedMsg(QStringLiteral("Saved"), c.asked);
        // The elapsed nanoseconds are divided down to milliseconds, the unit of the request.
        EXPECT_EQ((fake.NanoCount() - before) / 1000000, c.waited) << c.asked;
        EXPECT_EQ(MsgForm, nullptr) << "a notice created for the call is freed";
    }
}

TEST(QtPromptsTimedMsg, KeepsANoticeBoxItDidNotCreate)
{
    FakeClock fake;
    ScopedClock guard(&fake);
    TMsgForm own;
    // A box already present in the global pointer must be reused, then hidden and not freed; here
    // it is a local object, which must not be deleted.
    MsgForm = &own;
    QtPrompts().TimedMsg(QStringLiteral("A longer notice than eighty pixels, surely"), 50);
    EXPECT_EQ(MsgForm, &own);
    EXPECT_FALSE(own.isVisible());
    EXPECT_EQ(own.windowTitle(), QStringLiteral("Wait..."));
    EXPECT_EQ(own.lbMsg->y(), 12);
    // The box is the label plus 12 pixels on each side, so the window follows the length of the
    // text.
    EXPECT_EQ(own.width(), own.lbMsg->width() + 24);
    EXPECT_EQ(own.lbMsg->x(), (own.width() - own.lbMsg->width()) / 2);
    EXPECT_EQ(own.height(), own.lbMsg->height() + 24);
    EXPECT_EQ(own.LifeTimeMs, 50);
    // The global is cleared before own leaves scope, since it would otherwise point to a destroyed
    // form in later tests.
    MsgForm = nullptr;

    TMsgForm small;
    small.lbMsg->setText(QStringLiteral("Ok"));
    small.LifeTimeMs = 0;
    // Called directly to run the sizing without going through TimedMsg; the zero lifetime keeps
    // the notice from lasting.
    small.FormActivate();
    EXPECT_EQ(small.width(), 105) << "short notices keep a minimum width";
}

// ---------------------------------------------------------------- box owners

namespace {
// ASSERT macros need a function that returns void, and a failure leaves only this helper: the
// calling test records it and runs on.
void ActivateWindow(QWidget& W)
{
    W.show();
    W.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
}
} // namespace

TEST(BoxParent, AStayOnTopOwnerHasItsBoxesUnlessADialogWasOpenedOverIt)
{
    QWidget main;
    ActivateWindow(main);
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    EXPECT_EQ(BoxParent(), &main) << "without an owner: the active window";
    {
        ScopedBoxOwner owner(&onTop);
        EXPECT_EQ(BoxParent(), &onTop);
        QWidget second(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        second.show();
        {
            // Owners form a stack, and the search starts at the newest one that is visible.
            ScopedBoxOwner inner(&second);
            EXPECT_EQ(BoxParent(), &second) << "the last owner is the one in front";
            second.hide();
            // The inner guard is still in force here, so it is the hidden window that makes the
            // search fall back to onTop.
            EXPECT_EQ(BoxParent(), &onTop) << "a hidden owner owns nothing";
        }
        // Its parent is the owner, so it opens in front of that window and takes over as parent of
        // further boxes.
        QDialog over(&onTop);
        over.setModal(true);
        over.show();
        EXPECT_EQ(BoxParent(), &over) << "a dialog opened over the owner has the boxes asked from it";
        over.hide();
        // This dialog belongs to main, not to the owner. The stay-on-top window would cover a box
        // placed on it, so the owner keeps its boxes.
        QDialog elsewhere(&main);
        elsewhere.setModal(true);
        elsewhere.show();
        EXPECT_EQ(BoxParent(), &onTop) << "a modal dialog behind the owner would cover nothing";
        elsewhere.hide();
    }
    EXPECT_EQ(BoxParent(), &main) << "the guard gave the boxes back";
}

TEST(QtPromptsMessageDlg, TheRealBoxIsTheOwnersChildAndGoesWithIt)
{
    QWidget main;
    ActivateWindow(main);
    // Allocated on the heap because the second half deletes it while its box is open; the QPointer
    // shows afterwards that it is really gone.
    auto* onTop = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QPointer<QWidget> alive = onTop;
    onTop->show();
    QtPrompts qt;
    QWidget* parent = nullptr;
    {
        ScopedBoxOwner owner(onTop);
        ModalDriver drv([&](QWidget* w) {
            if (!qobject_cast<QMessageBox*>(w)) return false;
            // Read while the box is open, because the box no longer exists once MessageDlg has
            // returned.
            parent = w->parentWidget();
            return Click(BtnOK)(w);
        });
        EXPECT_EQ(qt.MessageDlg(QString(), QStringLiteral("File write error"), MsgKind::Error, {BtnOK}), 0);
        ASSERT_FALSE(drv.TimedOut());
        EXPECT_EQ(parent, onTop);

        // The owner freed while its box is open (a wait window that goes): no answer, no crash.
        ModalDriver gone([&](QWidget* w) {
            if (!qobject_cast<QMessageBox*>(w)) return false;
            // Posted so that the deletion happens inside the box's own event loop. It destroys the
            // box as a child of the window, and MessageDlg must notice that before touching the
            // box again.
            QTimer::singleShot(0, onTop, [onTop] { delete onTop; });
            return true;
        });
        // The first driver is still alive and sees this box too, but finds no BtnOK on it, so only
        // the second one acts. With the box gone there is no clicked button, hence -1.
        EXPECT_EQ(qt.MessageDlg(QString(), QStringLiteral("Retry?"), MsgKind::Error, {BtnRetry, BtnAbort}), -1);
        ASSERT_FALSE(gone.TimedOut());
        // The owner guard is still in scope at this point, so its destructor runs after the window
        // has died and must cope with that.
        EXPECT_TRUE(alive.isNull());
    }
}
